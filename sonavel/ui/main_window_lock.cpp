// The main window's access lock: the unlock box at connect, and the notice's answers.
#include "sonavel/editor/access_rules.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window.h"
#include "sonavel/ui/updater_launch.h"

#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

namespace dq5::ui {

void TForm1::ConnectLock() {
    connect(Find<EditBox>("PanelPassWordEdit"), &QLineEdit::returnPressed, this,
            &TForm1::UnlockClick);
    connect(Find<BitmapButton>("RzBmpButton4"), &BitmapButton::Clicked, this, &TForm1::UnlockClick);
}

void TForm1::UnlockStep() {
    // Run after the refresh that found the lock, not inside it: the page choice
    // below refreshes again.
    QTimer::singleShot(0, this, [this] {
        FormMusTabBtnClick(Find<QObject>("FormMusTabBtn"));
        ShowPageIndex(0);
        ShowUnlockBox(true);
        pages_->setEnabled(false);
        view_->setEnabled(false);
        Find<EditBox>("PanelPassWordEdit")->setFocus();
    });
}

void TForm1::UnlockClick() {
    auto* edit = Find<EditBox>("PanelPassWordEdit");
    if (UnlockAccepted(edit->text().toStdString(), core_.Session().PanelPassword())) {
        ShowUnlockBox(false);
        pages_->setEnabled(true);
        view_->setEnabled(true);
    }
    edit->clear(); // a wrong password gives no message
}

void TForm1::NoticeAnswered(bool update) {
    core_.Do(intent::GiveUp{});
    if (notice_ != nullptr) {
        notice_->hide();
    }
    if (!update) {
        return;
    }
    const int lang = state_.Language;
    const UpdaterStart r = StartUpdater(state_.Dirs.ProgramDir, lang);
    if (r != UpdaterStart::Started) {
        QMessageBox::information(
            this, QString(), UpdaterMessage(r, UpdaterPath(state_.Dirs.ProgramDir, lang), lang));
    }
}

} // namespace dq5::ui
