// The main window's navigation: page choice, the sub-tab marks and the floating panels' buttons.
#include "sonavel/ui/main_window.h"

#include "sonavel/eq/eq_points.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/accessible_names.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/forms.h"
#include "sonavel/ui/main_window_parts.h"

#include <QTabWidget>

namespace dq5::ui {

namespace window_parts {

// Does nothing for a null widget. Tr records both captions on the widget; ApplyLanguage runs at
// once only when the language is English, so for any other language the widget shows whatever Tr
// itself leaves on it.
void SetPair(QWidget* w, const QString& zh, const QString& en, int language) {
    if (w == nullptr) {
        return;
    }
    Tr(w, zh, en);
    if (language == English) {
        ApplyLanguage(w, English);
    }
}

// A null panel is skipped, but owner is used unchecked and must be non-null. adjustSize runs first
// so that the width and height used for centring are the panel's fitted size. For example, an
// owner geometry centre of (629, 431) and a 200×100 panel move the panel to (529, 381). raise
// after show puts it above its siblings.
void ShowPanel(QWidget* panel, QWidget* owner) {
    if (panel == nullptr) {
        return;
    }
    panel->adjustSize();
    panel->move(owner->geometry().center() - QPoint(panel->width() / 2, panel->height() / 2));
    panel->show();
    panel->raise();
}

} // namespace window_parts

using window_parts::SetPair;
using window_parts::ShowPanel;

namespace {

// Chinese and English caption pairs for the five places a page choice relabels: the sync, left and
// right buttons, then the level and delay labels.
struct PairTexts {
    const char* SameZh;
    const char* SameEn;
    const char* LeftZh;
    const char* LeftEn;
    const char* RightZh;
    const char* RightEn;
    const char* LevelZh;
    const char* LevelEn;
    const char* DelayZh;
    const char* DelayEn;
};

// Each PairCaptions value has one fixed set. None, and any value the switch does not list, falls
// through to the all-empty set. Music's left and right captions are single spaces, not empty
// strings.
PairTexts TextsOf(PairCaptions c) {
    switch (c) {
    case PairCaptions::Music:
        return {"同步", "SYNC", " ", " ", " ", " ", "", "", "", ""};
    case PairCaptions::Mic:
        return {"麦克同步", "MIC SYNC", "麦克1", "MIC 1", "麦克2", "MIC 2", "", "", "", ""};
    case PairCaptions::MainSync:
        return {"主通道同步", "Main SYNC", "",          "",           "",
                "",           "输出音量",  "Out Level", "左声道延时", "Left Delay"};
    case PairCaptions::MainOnly:
        return {"主通道", "Main",     "",          "",           "",
                "",       "输出音量", "Out Level", "左声道延时", "Left Delay"};
    case PairCaptions::SurroundSync:
        return {"环绕同步", "SUR SYNC", "",          "",           "",
                "",         "环绕音量", "SUR Level", "左声道延时", "Left Delay"};
    case PairCaptions::SurroundOnly:
        return {"环绕", "Surround", "",          "",           "",
                "",     "环绕音量", "SUR Level", "左声道延时", "Left Delay"};
    case PairCaptions::Centre:
        return {"", "", "", "", "", "", "中置音量", "Center Level", "中置延时", "Center Delay"};
    case PairCaptions::Subwoofer:
        return {"", "", "", "", "", "", "超低音量", "SUB Level", "超低延时", "SUB Delay"};
    case PairCaptions::None:
        break;
    }
    return {"", "", "", "", "", "", "", "", "", ""};
}

} // namespace

// --- Page choice --------------------------------------------------------------------------

void TForm1::FormMusTabBtnClick(QObject* button) {
    // Page changes are ignored while the unlock box is up and for a null button, for example when
    // a lookup found nothing.
    if (UnlockBoxVisible() || button == nullptr) {
        return;
    }
    HideFloatingPanels();
    // CurrentPage packs a module and a page index: the quotient by 256 is the module and the
    // remainder is the shown page. For example, 517 gives module 2 and page index 5.
    core_.Page.CurrentPage = dispatch_->ButtonAction(button, ButtonKind::Navigation);
    core_.Page.CurrentModule = core_.Page.CurrentPage / 256;
    // The curve takes the first colour only when ManualMode is 0 and the module is 8; every other
    // case uses the second colour.
    const bool grey = core_.ManualMode == 0 && core_.Page.CurrentModule == 8;
    view_->Editor().SetCurveColour(grey ? QColor(172, 172, 172) : QColor(246, 152, 62));
    ShowPageIndex(core_.Page.CurrentPage % 256);
    // The module's controls are refreshed before the curve is redrawn for that same module.
    dispatch_->RefreshPage(core_.Page.CurrentModule);
    view_->RedrawEQCurve(AllPoints, core_.Page.CurrentModule);
    wheelActive_ = false;
    Find<QWidget>("Examplexx")->setFocus();
    // The allpass button is hidden only when the page index is 8.
    Find<QWidget>("MusEQAllpassBtn")->setVisible(core_.Page.CurrentPage % 256 != 8);
}

// Among the navigation buttons, only the clicked one ends up pressed. A button outside the table
// leaves them all released. The core then picks the page from the button's tag, the window applies
// it, and the packed page number is returned.
int TForm1::NavigationAction(QObject* button) {
    const int tag = Tag(button);
    for (int i : tables_.NavigationButtons) {
        static_cast<BitmapButton*>(Widget(i))->SetDown(Widget(i) == button);
    }
    const PageChoice c = core_.ChoosePage(tag);
    ApplyPageChoice(c);
    return c.Page;
}

void TForm1::ApplyPageChoice(const PageChoice& c) {
    // A negative SubTab or AuxSubPage leaves that tab as it is.
    if (c.SubTab >= 0) {
        topTabs_->setCurrentIndex(c.SubTab);
        MarkSubTab(c.SubTab);
    }
    if (c.AuxSubPage >= 0) {
        Find<QTabWidget>("AuxPageCtrol")->setCurrentIndex(c.AuxSubPage);
    }
    const int lang = state_.Language;
    if (c.OutputPage) {
        // On an output page, each stem is joined with each part, for example "MainMic" +
        // "LevelBar", and every widget found follows MixRowsShown. findChild skips names that have
        // no widget.
        for (const char* stem : {"MainMic", "MainEchoA", "MainRvb"}) {
            for (const char* part :
                 {"LevelLabel", "LevelBar", "LevelPane", "PhaseBtn", "PhaseLabel"}) {
                if (auto* w = findChild<QWidget*>(QString(stem) + part)) {
                    w->setVisible(c.MixRowsShown);
                }
            }
        }
    }
    // Pair captions and the output labels.
    if (c.Tag != 4) {
        // This is reached only when the tag is not 4. With tag 4, the captions and control names
        // stay as the previous choice left them.
        const PairTexts t = TextsOf(c.Captions);
        SetPair(Find<QWidget>("SameBtn"), t.SameZh, t.SameEn, lang);
        SetPair(Find<QWidget>("LeftBtn"), t.LeftZh, t.LeftEn, lang);
        SetPair(Find<QWidget>("RightBtn"), t.RightZh, t.RightEn, lang);
        if (c.OutputPage) {
            SetPair(Find<QWidget>("MainVolLabel"), t.LevelZh, t.LevelEn, lang);
            SetPair(Find<QWidget>("MainRVolLabel"), t.LevelZh, t.LevelEn, lang);
            SetPair(Find<QWidget>("MainDelayLabel"), t.DelayZh, t.DelayEn, lang);
        }
        // The shared captions changed under the controls: their names follow.
        NameControls(Find<QWidget>("CopyGrop"), lang);
        if (c.OutputPage) {
            NameControls(Find<QWidget>("AdvTabSheet4_Main"), lang);
        }
    }
    auto* copy = Find<QWidget>("CopyGrop");
    // When the optional is unset, the copy group keeps its current visibility; the same holds for
    // CopyGroupEnabled below.
    if (c.CopyGroupShown) {
        copy->setVisible(*c.CopyGroupShown);
    }
    auto* pass = Find<QWidget>("EQPassGrop");
    pass->setVisible(c.EqPassShown);
    Find<QWidget>("PinPuGroupBox")->setVisible(c.SpectrumShown);
    if (c.OutputPage) {
        for (const char* n : {"MainRdelayBar", "MainRdelayPane", "MainRDelayLabel", "MainLRLinkBox",
                              "MainLRLinkLabel", "MainLRLinkBoxBtn"}) {
            Find<QWidget>(n)->setVisible(c.StereoLayout);
        }
        // The right level belongs to the right channel: shown only while the right
        // output of the pair is chosen, as the output buttons do.
        const int view = c.Tag == 5 ? core_.Page.MainLRView : core_.Page.SurroundLRView;
        Find<QWidget>("OutRLevelGroupBox")->setVisible(c.StereoLayout && view == 2);
    }
    pass->setEnabled(c.EqPassEnabled);
    if (c.CopyGroupEnabled) {
        copy->setEnabled(*c.CopyGroupEnabled);
    }
}

// Picks a button strip and an index from the page and selection state. Sub-tab 3 and any unlisted
// sub-tab return without marking.
void TForm1::MarkSubTab(int subTab) {
    const PageState& p = core_.Page;
    const std::vector<int>* group = nullptr;
    int chosen = 0;
    switch (subTab) {
    case 0:
        group = &tables_.MusicFunctionButtons;
        chosen = p.MusicDeqShown ? 1 : 0;
        break;
    case 1:
        group = &tables_.EffectButtons;
        // EffectSelect 6 gives index 1. Values below 5 give a negative index, which the range
        // check below skips.
        chosen = core_.Sel().EffectSelect - 5;
        break;
    case 2:
        group = &tables_.MainOutputButtons;
        chosen = p.MainLRView == 2 ? 1 : 0;
        break;
    case 4:
        group = &tables_.CenSurButtons;
        chosen = p.CenSurView;
        break;
    case 5:
        group = &tables_.MicButtons;
        chosen = core_.Sel().MicSelect == 4 ? 1 : 0;
        break;
    default:
        return;
    }
    // A button the handlers pressed stays; only an untouched strip gets its mark.
    for (int i : *group) {
        if (static_cast<BitmapButton*>(Widget(i))->Down()) {
            return;
        }
    }
    // An index outside the strip leaves every button released instead of indexing out of range.
    if (chosen >= 0 && chosen < static_cast<int>(group->size())) {
        static_cast<BitmapButton*>(Widget((*group)[static_cast<std::size_t>(chosen)]))
            ->SetDown(true);
    }
}

// This is blocked by the unlock box, like the navigation buttons.
void TForm1::ShowSystemPage() {
    if (UnlockBoxVisible()) {
        return;
    }
    HideFloatingPanels();
    // No navigation button stands for this page: none stays pressed.
    for (int i : tables_.NavigationButtons) {
        static_cast<BitmapButton*>(Widget(i))->SetDown(false);
    }
    ShowPageIndex(SystemPageIndex);
    // Its switches and lists belong to several modules.
    dispatch_->RefreshPage(100);
    Find<QWidget>("Examplexx")->setFocus();
}

void TForm1::ShowPageIndex(int index) {
    pages_->setCurrentIndex(index);
}

int TForm1::ShownPageIndex() const {
    return pages_->currentIndex();
}

QWidget* TForm1::Page(int index) const {
    return pages_->widget(index);
}

// --- Floating panels ---------------------------------------------------------------------

void TForm1::HideFloatingPanels() {
    // Only panels that are non-null and visible are hidden and have their button released; the
    // buttons of already hidden panels keep their state.
    const std::pair<QWidget*, const char*> panels[] = {
        {savePanel_, "PaneSaveBtn"}, {sysPanel_, "PaneSysBtn"}, {inputPanel_, "PaneInputBtn"}};
    for (const auto& [panel, button] : panels) {
        if (panel != nullptr && panel->isVisible()) {
            panel->hide();
            Find<BitmapButton>(button)->SetDown(false);
        }
    }
}

// Returns false only while the unlock box is visible. Otherwise the panel is shown (ShowPanel
// skips a null one) and its button is pressed.
bool TForm1::OpenPanel(QWidget* panel, const char* paneButton, bool hideOthers) {
    if (UnlockBoxVisible()) {
        return false;
    }
    if (hideOthers) {
        HideFloatingPanels();
    }
    ShowPanel(panel, this);
    Find<BitmapButton>(paneButton)->SetDown(true);
    return true;
}

// Opened from the menu, the other panels stay open; from the button, they are hidden first.
void TForm1::PaneSysBtnClick(bool fromMenu) {
    OpenPanel(sysPanel_, "PaneSysBtn", !fromMenu);
}

void TForm1::PaneSaveBtnClick(bool fromMenu) {
    OpenPanel(savePanel_, "PaneSaveBtn", !fromMenu);
}

// After opening, the panel's gain slider and caption are copied from the main window's own gain
// controls.
void TForm1::PaneInputBtnClick() {
    if (!OpenPanel(inputPanel_, "PaneInputBtn", true)) {
        return;
    }
    if (inputPanel_ != nullptr) {
        auto* bar = inputPanel_->findChild<Slider*>("MusGain1Bar");
        auto* pane = inputPanel_->findChild<ValuePane*>("MusGain1Edit");
        {
            const QSignalBlocker pushed(bar); // a copy of the main window's gain, not a change
            bar->SetPosition(Find<Slider>("MusGain1Bar")->Position());
        }
        // The caption takes the main window's edit text as shown, not a value recomputed from the
        // slider.
        pane->SetCaption(Find<EditBox>("MusGain1Edit")->text());
    }
}

} // namespace dq5::ui
