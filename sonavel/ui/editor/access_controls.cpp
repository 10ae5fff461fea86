// The password fields of the volume/system panel and the system page.
#include "sonavel/ui/editor/access_controls.h"

#include "sonavel/editor/access_rules.h"
#include "sonavel/editor/editor_core.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QMessageBox>

namespace dq5::ui {

namespace {
// Every password check and intent compares or sends the field's whole current text as std::string,
// so a cleared field yields an empty string.
std::string Text(const EditBox* e) {
    return e->text().toStdString();
}
} // namespace

// Looks the widget up by object name among the children of the volume/system panel window; a
// missing name or a different type gives null.
template <class T> T* AccessControls::Panel(const char* name) const {
    return panel_.findChild<T*>(QString::fromLatin1(name));
}

// Looks among the main window's own children, where the system page's fields live.
template <class T> T* AccessControls::Page(const char* name) const {
    return w_.findChild<T*>(QString::fromLatin1(name));
}

// Parenting to the main window ties this object's lifetime to it.
AccessControls::AccessControls(TForm1& window, TForm4& panel, EditorCore& core)
    : QObject(&window), w_(window), panel_(panel), core_(core) {
    setObjectName("AccessControls");
    // The default Tell opens a non-blocking box that deletes itself when closed; tests replace
    // Tell to read the caption and text instead.
    Tell = [](QWidget* owner, const QString& caption, const QString& text) {
        auto* box =
            new QMessageBox(QMessageBox::Information, caption, text, QMessageBox::Ok, owner);
        box->setObjectName("PasswordMessageBox");
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };

    // The panel change runs in three steps: the old password is checked on each edit, the new
    // field opens once it is accepted, and the OK button sends it.
    auto* old = Panel<EditBox>("PassPanelLabel1");
    auto* neu = Panel<EditBox>("NewPassLabel1");
    connect(old, &QLineEdit::textEdited, this, &AccessControls::OldPanelPasswordTyped);
    connect(neu, &QLineEdit::textEdited, this, &AccessControls::NewPanelPasswordTyped);
    connect(Panel<BitmapButton>("RzBmpButton23"), &BitmapButton::Clicked, this,
            &AccessControls::PanelPasswordOkClick);

    // Return in the entry field and the entry button share one handler, so both paths check and
    // clear the same way.
    connect(Page<EditBox>("SysPassEdit"), &QLineEdit::returnPressed, this,
            &AccessControls::AdminEntryClick);
    connect(Page<BitmapButton>("RzBmpButton118"), &BitmapButton::Clicked, this,
            &AccessControls::AdminEntryClick);
    // The key is routed through AdminPasswordKey before it reaches the field, so the check sees
    // all three fields as they stood before this key.
    for (const char* n : {"SysPanelLabel1", "NewSysPassLabel1", "NewSysPassLabel2"}) {
        connect(Page<EditBox>(n), &EditBox::KeyPressed, this, [this](EditBox*, QKeyEvent* k) {
            if (AdminPasswordKey()) {
                k->ignore(); // the fields were just cleared: the key does not land in them
            }
        });
    }
}

bool AccessControls::Online() const {
    return core_.Session().Online();
}

void AccessControls::Message(QWidget* owner, const char* zh, const char* zhCaption,
                             const char* en) const {
    // Language 1 picks the Chinese text and caption; any other value gives the English text under
    // the caption "Confirm".
    const bool chinese = w_.State().Language == 1;
    // Both languages' messages name no password, only that it was wrong.
    Tell(owner, QString::fromUtf8(chinese ? zhCaption : "Confirm"),
         QString::fromUtf8(chinese ? zh : en));
}

void AccessControls::OldPanelPasswordTyped() {
    auto* old = Panel<EditBox>("PassPanelLabel1");
    // The check runs on every edit, against the session's panel password and the online state;
    // Wait leaves the typed text in place so typing can go on.
    switch (CheckOldPanelPassword(Text(old), core_.Session().PanelPassword(), Online())) {
    case OldPasswordStep::Wait:
        return;
    case OldPasswordStep::Accepted: {
        // The old field is cleared before focus moves, so the accepted password does not stay on
        // screen while the new one is typed.
        old->clear();
        auto* neu = Panel<EditBox>("NewPassLabel1");
        neu->setEnabled(true);
        neu->setFocus();
        return;
    }
    case OldPasswordStep::Wrong:
        // A wrong password is cleared first, so the next edit starts the check from an empty
        // field.
        old->clear();
        Message(&panel_, "密码错误!", "Confirm", "Password Error!");
        return;
    }
}

void AccessControls::NewPanelPasswordTyped() {
    // The OK button is enabled only when the new text has exactly PanelPasswordLength characters
    // and the session is online; nothing here disables it, only PanelPasswordOkClick does.
    if (Panel<EditBox>("NewPassLabel1")->text().size() ==
            static_cast<qsizetype>(PanelPasswordLength) &&
        Online()) {
        Panel<BitmapButton>("RzBmpButton23")->setEnabled(true);
    }
}

void AccessControls::PanelPasswordOkClick() {
    auto* neu = Panel<EditBox>("NewPassLabel1");
    // The length is checked again at click time, because the text may have changed after the
    // button was enabled.
    if (neu->text().size() != static_cast<qsizetype>(PanelPasswordLength)) {
        return;
    }
    // The intent reads the new field before it is cleared below; after sending, both fields are
    // cleared and locked, so a further change starts again from the old password.
    core_.Do(intent::ChangePanelPassword{Text(neu)});
    neu->setEnabled(false);
    Panel<BitmapButton>("RzBmpButton23")->setEnabled(false);
    neu->clear();
    Panel<EditBox>("PassPanelLabel1")->clear();
}

void AccessControls::AdminEntryClick() {
    auto* entry = Page<EditBox>("SysPassEdit");
    const AdminEntry r = CheckAdminEntry(Text(entry), core_.Session().SysPassword(), Online());
    // The entry field is cleared for every result, so no typed password stays behind; results
    // other than Opened and Wrong change nothing else.
    entry->clear();
    if (r == AdminEntry::Opened) {
        Page<QWidget>("SysUserMangerGrop")->setEnabled(true);
    } else if (r == AdminEntry::Wrong) {
        Message(&w_, "密码错误!", "提示", "Password Error!");
    }
}

// Wait returns false and touches no field, so the key lands normally.
bool AccessControls::AdminPasswordKey() {
    auto* old = Page<EditBox>("SysPanelLabel1");
    auto* neu = Page<EditBox>("NewSysPassLabel1");
    auto* confirm = Page<EditBox>("NewSysPassLabel2");
    const std::string current = core_.Session().SysPassword();
    const AdminChange c = CheckAdminChange(Text(old), Text(neu), Text(confirm), current, Online());
    if (c.Result == AdminChange::Step::Wait) {
        return false;
    }
    // Any result past Wait opens the new field, and the confirm field only when the check says so.
    neu->setEnabled(true);
    if (c.ConfirmOpen) {
        confirm->setEnabled(true);
    }
    // Typing returns false before the clearing, so the key is still typed into its field.
    if (c.Result == AdminChange::Step::Typing) {
        return false;
    }
    if (c.Result == AdminChange::Step::Send) {
        // Send must come before the clearing below, since it reads the new field's text.
        core_.Do(intent::ChangeSysPassword{Text(neu)});
    }
    neu->setEnabled(false);
    confirm->setEnabled(false);
    for (EditBox* e : {old, neu, confirm}) {
        e->clear();
    }
    // The mismatch message comes after the clearing, so all three fields are already empty while
    // it shows.
    if (c.Result == AdminChange::Step::Mismatch) {
        Message(&w_, "密码不一致!", "提示", "Password Error!");
    }
    return true;
}

} // namespace dq5::ui
