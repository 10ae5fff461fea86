#pragma once
// The editor's control kinds. Every control carries its typed record (address,
// scale or place), and a programmatic change fires the same signal as user input;
// the binding blocks signals where a value is only shown.

#include "sonavel/model/binding.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <initializer_list>

class QToolButton;

namespace dq5::ui {

// The record a control carries; every control kind below has one.
class Recorded {
public:
    explicit Recorded(ControlKind kind) : kind_(kind) { record_.Tag = 0; }
    Recorded(const Recorded&) = delete;
    Recorded& operator=(const Recorded&) = delete;
    virtual ~Recorded() = default;
    ControlKind Kind() const { return kind_; }
    ControlRecord& Record() { return record_; }
    const ControlRecord& Record() const { return record_; }

private:
    ControlKind kind_;
    ControlRecord record_;
};

// The record of a control; nullptr for widgets of no control kind.
ControlRecord* RecordOf(QObject* o);
const ControlRecord* RecordOf(const QObject* o);
// The kind a control was created as; nullopt for widgets of no control kind.
std::optional<ControlKind> KindOf(const QObject* o);

// The address (or number) a control stands for; 0 for widgets of no control kind.
int Tag(const QObject* o);
void SetTag(QObject* o, int tag);
// The scale of a value control; nullopt when it has none.
std::optional<Scale> ScaleOf(const QObject* o);
void SetScale(QObject* o, Scale scale);
// A button's state or place, a label's place, a volume slider's kind (see ControlRecord).
std::optional<int> PlaceOf(const QObject* o);
void SetPlace(QObject* o, int place);
// True when the object is named one of `names`.
bool NameIs(const QObject* o, std::initializer_list<const char*> names);

class Slider : public QSlider, public Recorded {
    Q_OBJECT
public:
    explicit Slider(Qt::Orientation o, QWidget* parent = nullptr);
    // Position as the handlers see it; setting it runs Changed like a drag does.
    int Position() const { return value(); }
    void SetPosition(int p) { setValue(p); }
signals:
    void Changed(dq5::ui::Slider* sender);
};

class DropList : public QComboBox, public Recorded {
    Q_OBJECT
public:
    explicit DropList(QWidget* parent = nullptr);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int i) { setCurrentIndex(i); }
    void DropDown() { showPopup(); }
signals:
    void Changed(dq5::ui::DropList* sender);

protected:
    void paintEvent(QPaintEvent* e) override;
};

class EditBox : public QLineEdit, public Recorded {
    Q_OBJECT
public:
    explicit EditBox(QWidget* parent = nullptr);
    // Setting the text runs Changed, as typing does.
    void SetText(const QString& t) { setText(t); }
    // An edit of a parameter value (it has a scale): a click or focus selects its text.
    bool IsValueEdit() const;
signals:
    void Changed(dq5::ui::EditBox* sender);
    void Clicked(dq5::ui::EditBox* sender);
    void KeyPressed(dq5::ui::EditBox* sender, QKeyEvent* event);
    void Exited(dq5::ui::EditBox* sender);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// A read-only value display beside a slider.
class ValuePane : public QLabel, public Recorded {
    Q_OBJECT
public:
    explicit ValuePane(QWidget* parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString& t);
    // What the value is of; a screen reader hears it with the value shown.
    void SetBaseName(const QString& name);
signals:
    void Changed(dq5::ui::ValuePane* sender);

private:
    void ShowName();
    QString baseName_;
};

// A picture button that stays down (toggle, or radio inside a group).
class BitmapButton : public QPushButton, public Recorded {
    Q_OBJECT
public:
    explicit BitmapButton(const QString& caption = {}, QWidget* parent = nullptr);
    bool Down() const { return isChecked(); }
    void SetDown(bool d) { setChecked(d); }
    // A click from code: the same signal as a mouse click.
    void Click() { emit Clicked(this); }
signals:
    void Clicked(dq5::ui::BitmapButton* sender);
};

class PlainButton : public QPushButton, public Recorded {
    Q_OBJECT
public:
    explicit PlainButton(const QString& caption = {}, QWidget* parent = nullptr);
    void Click() { emit Clicked(this); }
signals:
    void Clicked(dq5::ui::PlainButton* sender);
};

// A caption that can be clicked (mode labels, point labels).
class Label : public QLabel, public Recorded {
    Q_OBJECT
public:
    explicit Label(const QString& caption = {}, QWidget* parent = nullptr);
    void Click() { emit Clicked(this); }
signals:
    void Clicked(dq5::ui::Label* sender);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// Two small arrow buttons: up/right and down/left.
class SpinButton : public QWidget, public Recorded {
    Q_OBJECT
public:
    explicit SpinButton(Qt::Orientation o = Qt::Vertical, QWidget* parent = nullptr);
    void ClickUp() { emit UpRightClick(this); }
    void ClickDown() { emit DownLeftClick(this); }
    // Screen reader names of the up/right and the down/left arrow.
    void SetArrowNames(const QString& up, const QString& down);
signals:
    void UpRightClick(dq5::ui::SpinButton* sender);
    void DownLeftClick(dq5::ui::SpinButton* sender);

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

// A control of the given kind, named, with no parent layout.
QWidget* CreateControl(ControlKind kind, const QString& name, QWidget* parent);

} // namespace dq5::ui
