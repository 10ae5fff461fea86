// The hidden service command line of the main window and the pages its codes show.
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/main_window.h"
#include "sonavel/ui/page_dispatch.h"

namespace dq5::ui {

void TForm1::ConnectCommandLine() {
    // The link picture's double-click reaches the window's own event filter.
    connect(Find<EditBox>("SysLogoEdit"), &QLineEdit::returnPressed, this,
            &TForm1::CommandLineEntered);
}

bool TForm1::CommandLineVisible() const {
    return !Find<QWidget>("SysLogoEdit")->isHidden();
}

void TForm1::HideCommandLine() {
    Find<QWidget>("SysLogoLabel")->hide();
    auto* edit = Find<EditBox>("SysLogoEdit");
    edit->hide();
    // setText, unlike clear, also drops the edit's undo history, which would keep a code.
    edit->setText(QString());
}

void TForm1::ToggleCommandLine() {
    if (CommandLineVisible()) {
        HideCommandLine();
        return;
    }
    auto* edit = Find<EditBox>("SysLogoEdit");
    edit->setText(QString());
    Find<QWidget>("SysLogoLabel")->show();
    edit->show();
    edit->setFocus();
    // A fresh command line takes the preset page away until a code gives it back.
    Find<QWidget>("FormHintTabBtn")->hide();
}

void TForm1::CommandLineEntered() {
    auto* edit = Find<EditBox>("SysLogoEdit");
    const ServiceCode code = MatchServiceCode(edit->text().toStdString(), codes_);
    auto* hintNav = Find<QWidget>("FormHintTabBtn");
    const auto showHintChannels = [this](bool shown) {
        for (const char* n : {"HintMicABtn", "HintMicBBtn", "HintSysBtn"}) {
            Find<QWidget>(n)->setVisible(shown);
        }
    };
    switch (code) {
    case ServiceCode::A:
        hintNav->show();
        HideCommandLine();
        showHintChannels(false);
        Find<QWidget>("HintModePage")->hide();
        // Only the music channel remains: the page must not keep showing a channel
        // whose button is now hidden.
        dispatch_->ButtonAction(Find<QObject>("HintMusBtn"), ButtonKind::HintChannel);
        FormMusTabBtnClick(hintNav);
        break;
    case ServiceCode::B:
        hintNav->show();
        HideCommandLine();
        showHintChannels(true);
        FormMusTabBtnClick(hintNav);
        break;
    case ServiceCode::C:
        FormMusTabBtnClick(Find<QObject>("HintAuxBtn"));
        Find<QWidget>("HintAuxBtn")->show();
        edit->setText(QString()); // the line stays open, without the code on screen
        break;
    case ServiceCode::None:
        hintNav->hide();
        break;
    }
}

} // namespace dq5::ui
