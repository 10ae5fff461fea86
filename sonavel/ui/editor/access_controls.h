#pragma once
// The password fields of the volume/system panel and the system page: the panel
// password change, the administrator entry and the administrator password change.

#include <QObject>
#include <QString>

#include <functional>

namespace dq5 {
class EditorCore;
}

namespace dq5::ui {

class EditBox;
class TForm1;
class TForm4;

class AccessControls : public QObject {
    Q_OBJECT
public:
    AccessControls(TForm1& window, TForm4& panel, EditorCore& core);

    // A message about a typed password, with its caption. Tests read it in place of
    // the box; what was typed is never part of it.
    std::function<void(QWidget* owner, const QString& caption, const QString& text)> Tell;

    // The panel password (volume/system panel).
    void OldPanelPasswordTyped();
    void NewPanelPasswordTyped();
    void PanelPasswordOkClick();
    // The administrator entry and the password change (system page); the change
    // reads its three fields as they stand before the pressed key lands.
    void AdminEntryClick();
    // True when the key completed the change (the fields are cleared; the key is spent).
    bool AdminPasswordKey();

private:
    void Message(QWidget* owner, const char* zh, const char* zhCaption, const char* en) const;
    bool Online() const;
    template <class T> T* Panel(const char* name) const;
    template <class T> T* Page(const char* name) const;

    TForm1& w_;
    TForm4& panel_;
    EditorCore& core_;
};

} // namespace dq5::ui
