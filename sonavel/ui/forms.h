#pragma once
// The editor's floating windows: volume/system panel, save panel, input panel and
// the new-version notice. Created once at start, only shown and hidden.

#include "sonavel/ui/controls/texts.h"

#include <QDialog>

namespace dq5::ui {

class PageKit;

// Base of the four: a titled, tool-style dialog that keeps its texts in two languages.
class FloatingForm : public QDialog {
    Q_OBJECT
public:
    FloatingForm(const char* name, const QString& zh, const QString& en, QWidget* owner);
    // Shows the stored texts in `language` (0 English, 1 Chinese).
    void Translate(int language);

private:
    TextTable texts_;
};

class TForm4 : public FloatingForm { // volume/system panel
    Q_OBJECT
public:
    TForm4(const PageKit& kit, QWidget* owner);
};

class TForm5 : public FloatingForm { // save panel
    Q_OBJECT
public:
    TForm5(const PageKit& kit, QWidget* owner);
};

class TForm6 : public FloatingForm { // input panel
    Q_OBJECT
public:
    TForm6(const PageKit& kit, QWidget* owner);
};

class TForm7 : public FloatingForm { // new-version notice
    Q_OBJECT
public:
    explicit TForm7(QWidget* owner);
};

} // namespace dq5::ui
