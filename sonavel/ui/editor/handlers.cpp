// The handler families of the editor pages, connected by control kind.
#include "sonavel/editor/dispatch_rules.h"
#include "sonavel/editor/entry_rules.h"
#include "sonavel/eq/eq_curve_editor.h"
#include "sonavel/eq/eq_points.h"
#include "sonavel/model/binding.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/editor/change_dispatch.h"
#include "sonavel/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace dq5::ui {

namespace {

bool IsArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

// Address of each system switch pair (the first button stands for 0).
struct SwitchPair {
    const char* Off;
    const char* On;
    ModuleAddr Address;
};
constexpr SwitchPair SwitchPairs[] = {
    {"SysVolRunBtn1", "SysVolRunBtn2", MakeAddr(25, 9)},
    {"SysLRBtn1", "SysLRBtn2", MakeAddr(30, 3)},
    {"SysPanelBtn1", "SysPanelBtn2", MakeAddr(30, 4)},
    {"SysUserBtn", "SysManagerBtn", MakeAddr(30, 8)},
    {"SysRemoteBtn1", "SysRemoteBtn2", MakeAddr(9, 17)},
};

} // namespace

// --- Band edits --------------------------------------------------------------------------------

void ChangeDispatch::EditClick(EditBox* e) {
    // At(Tag(e)) is the edit the tables bind to this address now. Any other edit is ignored unless
    // it is the bound edit's AUX twin, in which case the slots are rebound to the clicked edit's
    // page first.
    if (At(Tag(e)) != e) {
        // Both edits of an AUX band gain are in view: the page of the one clicked is
        // the one typed in.
        const AuxGainSide side = AuxGainSideOf(e);
        if (side == AuxGainSide::None || At(Tag(e)) != AuxGainTwin(e)) {
            return;
        }
        BindAuxGains(side == AuxGainSide::LimitsPage);
    }
    w_.SetWheelActive(true);
    // The remembered text is what EditExit puts back if the edit is left empty.
    st_.ActiveEdit = e;
    e->setFocus();
    st_.ActiveEditText = e->text();
    const bool refreshing = core_.Refreshing;
    core_.Refreshing = true; // the click shows the value again; nothing goes out
    ApplyTypedText(0);
    // The caller's Refreshing value is restored rather than cleared, so a click during a refresh
    // leaves the refresh state as it was.
    core_.Refreshing = refreshing;
}

// Arrow keys step the active edit and do nothing while only the Example placeholder, or nothing,
// is active. Up and Down on a frequency edit move to the band's gain edit. Left and Right on a
// gain edit move to its frequency edit.
void ChangeDispatch::EditKeyPress(EditBox* e, QKeyEvent* k) {
    const int key = k->key();
    if (IsArrow(key)) {
        if (st_.ActiveEdit == Example() || st_.ActiveEdit.isNull()) {
            return;
        }
        st_.EditTyped = true;
        EditBox* target = e;
        const std::optional<Scale> scale = ScaleOf(e);
        if (scale == Scale::BandFreq && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            target = qobject_cast<EditBox*>(At(Tag(e) + 1)); // the band's gain edit
        } else if (scale == Scale::BandGain && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            target = qobject_cast<EditBox*>(At(Tag(e) - 1)); // the band's frequency edit
        }
        if (target == nullptr) {
            return;
        }
        // EditClick runs only when the target is another edit or this one is not yet active, so
        // the target is bound and reshown before it is stepped.
        if (target != e || st_.ActiveEdit != e) {
            EditClick(target);
        }
        // Up and Right step with code 1; Down and Left with code 11.
        ApplyTypedText(key == Qt::Key_Up || key == Qt::Key_Right ? 1 : 11);
        k->accept();
        return;
    }
    // Any other key makes this edit active and marks it typed, and Return or Enter applies the
    // text. Only Backspace, a digit, a minus or a dot is kept.
    st_.ActiveEdit = e;
    st_.EditTyped = true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EditExit(e);
        return;
    }
    const QString t = k->text();
    const bool keep = key == Qt::Key_Backspace ||
                      (t.size() == 1 && (t[0].isDigit() || t[0] == '-' || t[0] == '.'));
    if (!keep) {
        k->ignore(); // dropped
    }
}

// Works on the active edit, not on the edit that sent the signal. Empty text is put back with
// signals blocked. Otherwise the text is applied only if something was typed since, and the typed
// flag is cleared either way.
void ChangeDispatch::EditExit(EditBox*) {
    auto* edit = qobject_cast<EditBox*>(st_.ActiveEdit.data());
    if (edit == nullptr) {
        return;
    }
    if (edit->text().isEmpty()) {
        const QSignalBlocker b(edit);
        edit->setText(st_.ActiveEditText);
    } else if (st_.EditTyped) {
        ApplyTypedText(0);
    }
    st_.EditTyped = false;
}

// The spin's tag addresses the control it steps. An edit is stepped like the arrow keys, with
// codes 1 and 11. A slider moves by one through MoveSlider, so its handler runs only if the
// position really changes.
void ChangeDispatch::SpinStep(SpinButton* s, bool up) {
    QWidget* c = At(Tag(s));
    if (auto* edit = qobject_cast<EditBox*>(c)) {
        st_.ActiveEdit = edit;
        edit->setFocus();
        st_.ActiveEditText = edit->text();
        ApplyTypedText(up ? 1 : 11);
    } else if (auto* bar = qobject_cast<Slider*>(c)) {
        MoveSlider(bar, bar->Position() + (up ? 1 : -1));
    }
}

// --- Sliders
// --------------------------------------------------------------------------------------

void ChangeDispatch::SliderChange(Slider* s) {
    // Sliders that ConnectHandlers did not record are ignored. Every role without its own branch
    // goes to ValueSliderChange.
    const auto it = sliderRoles_.constFind(s);
    if (it == sliderRoles_.constEnd()) {
        return;
    }
    switch (*it) {
    case ControlRole::OutputLevel:
        LevelBarChange(s);
        break;
    case ControlRole::MasterVolume:
        MasterVolumeChange(s);
        break;
    case ControlRole::BandGain:
        GainSliderChange(s);
        break;
    default:
        ValueSliderChange(s);
        break;
    }
}

// A list not recorded by ConnectHandlers reads as ControlRole::None and falls to the default
// branch.
void ChangeDispatch::ListChange(DropList* l) {
    switch (listRoles_.value(l, ControlRole::None)) {
    case ControlRole::PairLink:
        LinkBoxChange(l);
        break;
    case ControlRole::InputChoice:
        InputListChange(l);
        break;
    case ControlRole::FilterType:
        FilterTypeChange(l);
        break;
    case ControlRole::BandMode:
    case ControlRole::DynamicType:
        ModeChange(l);
        break;
    case ControlRole::LockList:
        // The panel lock: OFF / ON as the item index (the refresh shows it on the pair).
        if (l->ItemIndex() >= 0) {
            Send(Tag(l), l->ItemIndex());
        }
        break;
    default:
        // The preset lists have their own handlers (the device modes).
        break;
    }
}

// Example: a slider at 5 pushed to 6 runs its handler once through SliderChange. Pushed to 5
// again, it runs nothing.
void ChangeDispatch::MoveSlider(Slider* bar, int position) {
    if (bar == nullptr) {
        return;
    }
    const int before = bar->Position();
    {
        const QSignalBlocker pushed(bar);
        bar->SetPosition(position);
    }
    if (bar->Position() != before) {
        SliderChange(bar);
    }
}

// With always set, the handler runs even when the index is unchanged. InputButtonClick and
// DeqTypeClick rely on this to resend the same choice.
void ChangeDispatch::PickItem(DropList* list, int index, bool always) {
    if (list == nullptr) {
        return;
    }
    const int before = list->ItemIndex();
    {
        const QSignalBlocker pushed(list);
        list->SetItemIndex(index);
    }
    if (always || list->ItemIndex() != before) {
        ListChange(list);
    }
}

// Under SliderSync the slider is only following a value, so nothing is applied. Otherwise the
// position goes to the partner pane or edit, and the active edit falls back to Example, so arrow
// keys stop stepping an edit.
void ChangeDispatch::ValueSliderChange(Slider* s) {
    if (!core_.SliderSync) {
        // The value shows beside the slider: a pane, or an edit box (the music input gain).
        QWidget* partner = w_.Widget(Tables().PartnerAt(Tag(s)));
        if (qobject_cast<ValuePane*>(partner) != nullptr ||
            qobject_cast<EditBox*>(partner) != nullptr) {
            ApplyValue(partner, 0, false, s->Position());
        }
        st_.ActiveEdit = Example();
    }
    // Also under SliderSync: a gain typed into the edit moves this slider that way,
    // and the panel must still agree.
    if (s->objectName() == QLatin1String("MusGain1Bar") && s->window() == &w_) {
        MirrorInputGain(s);
    }
}

QWidget* ChangeDispatch::InputPanel() const {
    return w_.Panels()[2];
}

// The panel slider takes the main position with signals blocked. The panel pane copies the main
// page's edit text, so both show the same formatted value.
void ChangeDispatch::MirrorInputGain(const Slider* mainBar) {
    QWidget* panel = InputPanel();
    if (panel == nullptr) {
        return;
    }
    if (auto* bar = panel->findChild<Slider*>("MusGain1Bar")) {
        const QSignalBlocker pushed(bar); // a copy, not the user's move
        bar->SetPosition(mainBar->Position());
    }
    auto* pane = panel->findChild<ValuePane*>("MusGain1Edit");
    auto* shown = qobject_cast<EditBox*>(w_.Widget(Tables().PartnerAt(Tag(mainBar))));
    if (pane != nullptr && shown != nullptr) {
        pane->SetCaption(shown->text());
    }
}

// If the main slider already has this position, MoveSlider runs nothing; MirrorInputGain still
// puts the panel back in line.
void ChangeDispatch::PanelGainChange(Slider* s) {
    auto* main = w_.findChild<Slider*>("MusGain1Bar");
    if (main == nullptr) {
        return;
    }
    // The music page's handler applies, shows and sends the gain once, and copies
    // it back here (unchanged, so without a signal).
    MoveSlider(main, s->Position());
    MirrorInputGain(main);
}

// The slider's tag addresses its band edit. That edit becomes active and takes the position, so
// the arrow keys step it afterwards.
void ChangeDispatch::GainSliderChange(Slider* s) {
    if (core_.SliderSync) {
        return;
    }
    if (auto* edit = qobject_cast<EditBox*>(At(Tag(s)))) {
        st_.ActiveEdit = edit;
        ApplyValue(edit, 0, false, s->Position());
    }
}

// The mute button's tag keeps the last non-zero level to return to. A non-zero position is stored
// there, and the mute is drawn up when the level leaves 0 or during a refresh. At 0 the tag is
// cleared only under SliderSync, so a user's mute still remembers the level.
void ChangeDispatch::LevelBarChange(Slider* s) {
    const bool right = s->objectName() == "MainRLevelBar";
    auto* mute = qobject_cast<BitmapButton*>(Named(right ? "OutRMuteBtn" : "OutMuteBtn"));
    const int pos = s->Position();
    // Read before ApplyValue below changes anything, so it is the level before this move. For
    // example, 40 before and 0 now draws the mute down.
    const int before = Store().UiValue(Tag(s));
    const bool refreshing = core_.Refreshing;
    if (mute != nullptr) {
        if (pos != 0) {
            SetTag(mute, pos);
            if (before == 0 || refreshing) {
                mute->SetDown(false);
            }
        } else {
            if (core_.SliderSync) {
                SetTag(mute, 0);
            }
            if (before != 0 || refreshing) {
                mute->SetDown(true);
            }
        }
    }
    if (!core_.SliderSync) {
        if (auto* pane = qobject_cast<ValuePane*>(w_.Widget(Tables().PartnerAt(Tag(s))))) {
            ApplyValue(pane, 0, false, pos);
        }
    }
    st_.ActiveEdit = Example();
}

// At level 0 the slider returns to the level remembered in the tag; a negative tag counts as 0,
// which moves nothing. Otherwise the level is stored in the tag and the slider goes to 0.
// MoveSlider makes LevelBarChange apply and draw both cases.
void ChangeDispatch::MuteClick(BitmapButton* b) {
    auto* bar = qobject_cast<Slider*>(
        Named(b->objectName() == "OutRMuteBtn" ? "MainRLevelBar" : "MainLevelBar"));
    if (bar == nullptr) {
        return;
    }
    if (bar->Position() == 0) {
        MoveSlider(bar, std::max(Tag(b), 0));
    } else {
        SetTag(b, bar->Position());
        MoveSlider(bar, 0);
    }
}

void ChangeDispatch::MasterVolumeChange(Slider* s) {
    // Each channel has a normal slider on the main window and a start and a maximum
    // slider on the volume/system panel; the slider's place says which one moved.
    const VolumeKind kind = static_cast<VolumeKind>(PlaceOf(s).value_or(0));
    const QString name = s->objectName();
    // The stem is the name minus whichever suffix it ends with. For example, "XNormalVolBar" gives
    // "X", and the three siblings are then looked up as "X" plus each suffix, in the window first
    // and then in the panels.
    QString stem = name;
    for (const char* end : {"NormalVolBar", "StartVolBar", "MaxVolBar"}) {
        if (name.endsWith(QLatin1String(end))) {
            stem.chop(static_cast<int>(qstrlen(end)));
        }
    }
    Slider* sliders[3] = {}; // normal, start, maximum
    const char* ends[3] = {"NormalVolBar", "StartVolBar", "MaxVolBar"};
    for (int i = 0; i < 3; ++i) {
        sliders[i] = w_.findChild<Slider*>(stem + ends[i]);
        for (QWidget* p : w_.Panels()) {
            if (sliders[i] == nullptr && p != nullptr) {
                sliders[i] = p->findChild<Slider*>(stem + ends[i]);
            }
        }
    }
    // A missing slider counts as position 0, or 80 for the maximum, when the order is kept.
    auto position = [](const Slider* b, int fallback) { return b ? b->Position() : fallback; };
    const bool refreshing = core_.Refreshing;
    const VolumeOrder o = KeepVolumeOrder(kind, position(sliders[0], 0), position(sliders[1], 0),
                                          position(sliders[2], 80), refreshing);
    if (!refreshing) {
        // Every slider the order moves runs its own handler and sends its own value;
        // the moved slider itself last, which runs this handler again with its kept value.
        const int kept[3] = {o.Normal, o.Start, o.Maximum};
        for (int i = 0; i < 3; ++i) {
            if (sliders[i] != nullptr && sliders[i] != s && sliders[i]->Position() != kept[i]) {
                MoveSlider(sliders[i], kept[i]);
            }
        }
        // Returning after the nested move avoids sending the rejected position; the nested run
        // sends the kept one.
        const int own = kept[static_cast<int>(kind)];
        if (s->Position() != own) {
            MoveSlider(s, own);
            return;
        }
    }
    // During a refresh no sibling is moved; the pane shows the order's value and the slider's own
    // position is sent.
    if (auto* pane = qobject_cast<ValuePane*>(w_.Widget(Tables().PartnerAt(Tag(s))))) {
        pane->SetCaption(QString::number(o.Pane));
    }
    Send(Tag(s), s->Position());
}

// --- Buttons and lists --------------------------------------------------------------------------

void ChangeDispatch::PhaseClick(BitmapButton* b) {
    // Whatever state ButtonAction returns goes to the button's tag address.
    const int state = ButtonAction(b, ButtonKind::Phase);
    Send(Tag(b), state);
}

void ChangeDispatch::ToggleClick(BitmapButton* b) {
    // Down while the slot is 1; a click sends the other value.
    const int state = ButtonAction(b, ButtonKind::Toggle);
    Send(Tag(b), state);
}

// With no item chosen, nothing is sent or redrawn. The redraw point is the module's band count for
// place 20 and one past it otherwise. For example, with 10 bands, place 20 gives point 10 and any
// other place gives 11.
void ChangeDispatch::FilterTypeChange(DropList* l) {
    if (l->ItemIndex() < 0) {
        return;
    }
    Send(Tag(l), l->ItemIndex());
    const int bands = EqBands[static_cast<std::size_t>(ModuleOf(Tag(l)))];
    RedrawCurve(PlaceOf(l) == 20 ? bands : bands + 1);
}

void ChangeDispatch::InputListChange(DropList* l) {
    if (l->ItemIndex() >= 0) {
        Send(Tag(l), l->ItemIndex());
    }
    // The pitch slider is enabled only when the MusPitchSW list exists and has an item past the
    // first chosen. Any input list change re-checks this.
    if (QWidget* pitch = Named("MusPitchBar")) {
        auto* sw = qobject_cast<DropList*>(Named("MusPitchSW"));
        pitch->setEnabled(sw != nullptr && sw->ItemIndex() > 0);
    }
}

void ChangeDispatch::InputButtonClick(BitmapButton* b) {
    const int index = ButtonAction(b, ButtonKind::Input);
    if (auto* box = qobject_cast<DropList*>(Named("SysInputBox"))) {
        // Always runs the list's handler, so the box resends the choice even when it already shows
        // that index.
        PickItem(box, index, true);
    }
}

// The first main input button whose tag equals the panel button's tag acts; when none matches,
// nothing happens.
void ChangeDispatch::PanelInputClick(BitmapButton* b) {
    for (int i : Tables().InputButtons) {
        auto* own = qobject_cast<BitmapButton*>(w_.Widget(i));
        if (own != nullptr && Tag(own) == Tag(b)) {
            InputButtonClick(own);
            return;
        }
    }
}

void ChangeDispatch::LinkBoxChange(DropList* l) {
    if (core_.Refreshing || l->ItemIndex() < 0) {
        return; // the refresh sets the box from the stored pair state
    }
    // Item 1 acts as SameBtn, and any other item acts as LeftBtn.
    SameBtnClick(Named(l->ItemIndex() == 1 ? "SameBtn" : "LeftBtn"));
}

void ChangeDispatch::SameBtnClick(QObject* sender) {
    if (sender == nullptr) {
        return;
    }
    PageState& page = core_.Page;
    // The sender's tag is the view chosen. For the mic and main pairs, view 2 draws the second
    // function button and any other view the first.
    const int next = Tag(sender);
    const PairKind pair = PairOf(page.CurrentModule, page.CurrentNavTag);
    int* view = nullptr;
    switch (pair) {
    case PairKind::Music:
        view = &core_.MusicLRView;
        break;
    case PairKind::Mic:
        view = &page.MicView;
        ButtonAction(Named("FormMICATabBtn"), ButtonKind::Navigation);
        ButtonAction(Named(next == 2 ? "MicTFuntionBtn2" : "MicTFuntionBtn1"),
                     ButtonKind::Microphone);
        break;
    case PairKind::Main:
        view = &page.MainLRView;
        ButtonAction(Named(next == 2 ? "MainTFuntionBtn2" : "MainTFuntionBtn1"),
                     ButtonKind::MainOutput);
        break;
    case PairKind::Surround:
        view = &page.SurroundLRView;
        break;
    case PairKind::None:
        return;
    }
    const int module = page.CurrentModule;
    // The copy and the link switch are one step of the history.
    core_.Do(intent::BeginGesture{GestureKind::CopyChannel});
    // For example, going from view 1 to 0 copies, sets 0 and sends the link state. Going from 0 to
    // 1 sets 1, sends the link state and then copies.
    if (next != 1 && *view == 1) {
        CopyChannel(module); // leaving the linked view
    }
    *view = next;
    const int linked = ButtonAction(sender, ButtonKind::LeftSyncRight);
    Send(PairLinkAddress(pair), linked);
    if (next == 1) {
        CopyChannel(module);
    }
    core_.Do(intent::EndGesture{});
    // After the view change the page is chosen again for the nav tag, refreshed, and the curve
    // redrawn at the page's point.
    page.CurrentPage = core_.ChoosePage(page.CurrentNavTag).Page;
    RefreshPage(page.CurrentModule);
    RedrawAtPagePoint();
}

// In the linked view the click keeps the link and only draws the button. Unlinked, tag 0 chooses
// the left view and any other tag the right.
void ChangeDispatch::MainOutputClick(BitmapButton* b) {
    if (core_.Page.MainLRView == 1) {
        SameBtnClick(Named("SameBtn"));
        ButtonAction(b, ButtonKind::MainOutput);
    } else {
        SameBtnClick(Named(Tag(b) == 0 ? "LeftBtn" : "RightBtn"));
    }
}

void ChangeDispatch::CenSurClick(BitmapButton* b) {
    ButtonAction(b, ButtonKind::CentreSurround);
    const int tag = Tag(b);
    if (tag == 1 || tag == 2) {
        // Tags 1 and 2 pick the surround view. If the UI value at the surround link address is
        // non-zero the view is linked (1); otherwise tag 1 gives 0 and tag 2 gives 2.
        core_.Page.SurroundLRView = Store().UiValue(90) != 0 ? 1 : (tag == 1 ? 0 : 2);
    }
    w_.FormMusTabBtnClick(Named("FormCENTabBtn"));
}

void ChangeDispatch::MicButtonClick(BitmapButton* b) {
    // In the linked mic view any mic button keeps the link. Unlinked, MicTFuntionBtn1 chooses the
    // left view and the other button the right.
    if (core_.Page.MicView == 1) {
        SameBtnClick(Named("SameBtn"));
    } else {
        SameBtnClick(Named(b->objectName() == "MicTFuntionBtn1" ? "LeftBtn" : "RightBtn"));
    }
}

void ChangeDispatch::HintButtonClick(BitmapButton* b) {
    ButtonAction(b, ButtonKind::HintChannel);
    // Always switches to module 22's fixed page, whatever page was current.
    core_.Page.CurrentPage = MakeAddr(22, 4);
    core_.Page.CurrentModule = 22;
    RefreshPage(22);
    RedrawCurve(AllPoints);
}

void ChangeDispatch::EqThroughClick(BitmapButton* b) {
    const int r = ButtonAction(b, ButtonKind::Toggle);
    const int m = ModuleOf(Tag(b));
    // The flag is stored only for a module inside 0 to ModuleCount-1. The value is sent and the
    // label updated in every case.
    if (m >= 0 && m < ModuleCount) {
        core_.EqThroughFlag[static_cast<std::size_t>(m)] = r;
    }
    Send(Tag(b), r);
    if (QWidget* l = Named("EQPassLabel")) {
        l->setVisible(r == 1);
    }
    UpdateEqResetButton();
}

void ChangeDispatch::EqResetClick() {
    PageState& page = core_.Page;
    // The same re-choose, refresh and redraw order as SameBtnClick follows the reset.
    ResetEq(page.CurrentModule);
    page.CurrentPage = core_.ChoosePage(page.CurrentNavTag).Page;
    RefreshPage(page.CurrentModule);
    RedrawAtPagePoint();
}

void ChangeDispatch::SystemSwitchClick(BitmapButton* b) {
    for (const SwitchPair& p : SwitchPairs) {
        if (!NameIs(b, {p.Off, p.On})) {
            continue;
        }
        // Both buttons take the pair's address as their tag, with places 0 and 1, before
        // ButtonAction runs, so a pair whose tags were never set by the tables still sends to the
        // right address.
        QWidget* off = Named(p.Off);
        QWidget* on = Named(p.On);
        for (QWidget* x : {off, on}) {
            if (x != nullptr) {
                SetTag(x, p.Address);
            }
        }
        if (off != nullptr) {
            SetPlace(off, 0);
        }
        if (on != nullptr) {
            SetPlace(on, 1);
        }
        const int number = ButtonAction(b, ButtonKind::SwitchPair);
        if (p.Address == MakeAddr(30, 8)) {
            // One choice per administrator entry; the pressed button keeps its look.
            if (QWidget* g = Named("SysUserMangerGrop")) {
                g->setEnabled(false);
            }
        }
        // Skipped during a refresh, so showing stored values never sends the three link commands.
        if (p.Address == MakeAddr(30, 3) && number == 1 && !core_.Refreshing) {
            // One channel for both sides: the processor links every pair first.
            Send(8, 1);
            Send(89, 1);
            Send(90, 1);
        }
        Send(p.Address, number);
        return;
    }
}

void ChangeDispatch::DeqTypeClick(BitmapButton* b) {
    auto* list = qobject_cast<DropList*>(At(DeqTypeAddress(b)));
    if (list == nullptr) {
        return;
    }
    // The button's tag is the list item it chooses, and it is resent even if that item is already
    // chosen.
    PickItem(list, Tag(b), true);
}

void ChangeDispatch::SpectrumClick(BitmapButton* b) {
    int on = ButtonAction(b, ButtonKind::Toggle);
    EqCurveEditor* editor = w_.View() != nullptr ? &w_.View()->Editor() : nullptr;
    if (editor == nullptr) {
        return;
    }
    // If the analyser cannot start, the user is told and the button is put back to place 0 and
    // drawn up. on then becomes 0, which switches the analyser off below.
    if (on == 1 && !editor->SwitchAnalyser(true)) {
        QMessageBox::information(&w_, QString(),
                                 w_.State().Language == Chinese
                                     ? QString("没检测到音频设备")
                                     : QString("Audio device is not detected"));
        SetPlace(b, 0);
        b->SetDown(false);
        on = 0;
    }
    if (on == 0) {
        editor->SwitchAnalyser(false); // redraws the curve without the bars
    }
}

// --- Operating mode and link button ------------------------------------------------------

void ChangeDispatch::ModeButtonClick(BitmapButton* b) {
    if (b == nullptr) {
        return;
    }
    // The output page's controls change under the mode; the curve waits for the
    // one redraw at the end.
    core_.RedrawSuspended = true;
    const int manual = ButtonAction(b, ButtonKind::OperatingMode);
    Send(Tag(b), manual);
    core_.ManualMode = manual;
    SetOutputEditable(manual == 1);
    core_.RedrawSuspended = false;
    if (w_.View() != nullptr) {
        // Automatic mode greys the curve only where it locks the page: the main output.
        const bool grey = manual == 0 && core_.Page.CurrentPage / 256 == 8;
        w_.View()->Editor().SetCurveColour(grey ? QColor(172, 172, 172) : QColor(250, 102, 20));
        // During a refresh the refresh itself redraws the curve once at its end.
        if (!core_.Refreshing) {
            RedrawCurve(AllPoints);
        }
    }
}

void ChangeDispatch::SceneButtonClick(BitmapButton* b) {
    // DiscoModeBtn is scene 1; every other scene button is scene 0.
    const int scene = b->objectName() == "DiscoModeBtn" ? 1 : 0;
    core_.ChangeSelection([&](Selection& sel) { sel.Scene = scene; });
    // A scene is a manual choice: the processor leaves automatic mode first.
    ModeButtonClick(qobject_cast<BitmapButton*>(Named("ManulModeBtn")));
    Send(MakeAddr(0, 86), scene);
    PageState& page = core_.Page;
    page.CurrentPage = core_.ChoosePage(page.CurrentNavTag).Page;
    RefreshPage(page.CurrentModule);
    RedrawAtPagePoint();
}

void ChangeDispatch::LinkButtonClick() {
    // The button offers whatever its look says: linked, it unlinks.
    LinkMenuClick(PlaceOf(Named("LinkBtn")) != 1);
}

void ChangeDispatch::LinkMenuClick(bool link) {
    if (link) {
        core_.Do(intent::Link{});
    } else {
        core_.Do(intent::Unlink{});
    }
}

void ChangeDispatch::ShowLinkButton(bool linkedLook) {
    // The unlinked look is drawn through the UnlinkMenuItem action rather than the button. Without
    // that action, nothing is drawn.
    if (linkedLook) {
        ButtonAction(Named("LinkBtn"), ButtonKind::LinkLook);
    } else if (auto* unlink = w_.findChild<QAction*>("UnlinkMenuItem")) {
        ButtonAction(unlink, ButtonKind::LinkLook);
    }
}

void ChangeDispatch::LinkChanged(const LinkView& view) {
    ShowLinkButton(view.LinkedLook);
}

// --- Connections
// ----------------------------------------------------------------------------------

void ChangeDispatch::ConnectHandlers() {
    // Table index 0 is skipped. Every other index is a widget id, and the role of that index picks
    // the handler.
    const BindingTables& t = Tables();
    auto in = [&](const std::vector<int>& g, QWidget* w) {
        for (int i : g) {
            if (w_.Widget(i) == w) {
                return true;
            }
        }
        return false;
    };
    // Each control's handler follows from what the tables say it is for.
    for (std::size_t i = 1; i < t.Controls().size(); ++i) {
        QWidget* w = w_.Widget(static_cast<int>(i));
        if (w == nullptr) {
            continue;
        }
        const ControlRole role = t.Control(static_cast<int>(i)).Role;
        if (auto* e = qobject_cast<EditBox*>(w)) {
            connect(e, &EditBox::Clicked, this, &ChangeDispatch::EditClick);
            connect(e, &EditBox::KeyPressed, this, &ChangeDispatch::EditKeyPress);
            connect(e, &EditBox::Exited, this, &ChangeDispatch::EditExit);
        } else if (auto* s = qobject_cast<SpinButton*>(w)) {
            connect(s, &SpinButton::UpRightClick, this,
                    [this](SpinButton* x) { SpinStep(x, true); });
            connect(s, &SpinButton::DownLeftClick, this,
                    [this](SpinButton* x) { SpinStep(x, false); });
        } else if (auto* bar = qobject_cast<Slider*>(w)) {
            // A slider bound at several indices is connected once, and the role of the last index
            // seen wins. The same holds for lists below.
            if (!sliderRoles_.contains(bar)) {
                connect(bar, &Slider::Changed, this, &ChangeDispatch::SliderChange);
                // A whole drag, press to release, is one step of the history.
                connect(bar, &QSlider::sliderPressed, this, [this] { SliderGesture(true); });
                connect(bar, &QSlider::sliderReleased, this, [this] { SliderGesture(false); });
            }
            sliderRoles_.insert(bar, role);
        } else if (auto* l = qobject_cast<DropList*>(w)) {
            if (!listRoles_.contains(l)) {
                connect(l, &DropList::Changed, this, &ChangeDispatch::ListChange);
            }
            listRoles_.insert(l, role);
            if (role == ControlRole::BandMode || role == ControlRole::DynamicType) {
                // The BY / PEQ / LS / HS labels choose the mode as the list does.
                const ModuleAddr a = t.Bindings()[i].Tag;
                // Companions at places 0 to 3 choose items 0 to 3 of the list, and run its handler
                // only when the item changes.
                for (int place = 0; place < 4; ++place) {
                    if (auto* label = qobject_cast<Label*>(w_.Widget(t.CompanionAt(a, place)))) {
                        connect(label, &Label::Clicked, l,
                                [this, l, place] { PickItem(l, place, false); });
                    }
                }
            }
            // The small button beside a list opens it.
            if (auto* drop = w_.findChild<PlainButton*>(w->objectName() + "Btn")) {
                connect(drop, &PlainButton::Clicked, l, [l] { l->DropDown(); });
            }
        } else if (auto* b = qobject_cast<BitmapButton*>(w)) {
            // Role checks come before table membership, and the first match picks the handler.
            if (role == ControlRole::Phase) {
                connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::PhaseClick);
            } else if (role == ControlRole::Toggle) {
                connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::ToggleClick);
            } else if (role == ControlRole::EqThrough) {
                connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::EqThroughClick);
            } else if (in(t.LeftSyncRightButtons, b)) {
                connect(b, &BitmapButton::Clicked, this,
                        [this](BitmapButton* x) { SameBtnClick(x); });
            } else if (in(t.InputButtons, b)) {
                connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::InputButtonClick);
            } else if (role == ControlRole::DynamicTypeButton) {
                connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::DeqTypeClick);
            }
        }
    }
    // Buttons the tables do not bind by address, found by name.
    auto button = [this](const char* n) { return qobject_cast<BitmapButton*>(Named(n)); };
    for (const SwitchPair& p : SwitchPairs) {
        for (const char* n : {p.Off, p.On}) {
            if (auto* b = button(n)) {
                // Any earlier connection from this button to this object is removed first, so a
                // switch button runs only SystemSwitchClick, once.
                disconnect(b, &BitmapButton::Clicked, this, nullptr);
                connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::SystemSwitchClick);
            }
        }
    }
    for (const char* n : {"OutMuteBtn", "OutRMuteBtn"}) {
        if (auto* b = button(n)) {
            connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::MuteClick);
        }
    }
    for (int i : t.MainOutputButtons) {
        if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
            connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::MainOutputClick);
        }
    }
    for (int i : t.CenSurButtons) {
        if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
            connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::CenSurClick);
        }
    }
    for (int i : t.MicButtons) {
        if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
            connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::MicButtonClick);
        }
    }
    for (int i : t.HintButtons) {
        if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
            connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::HintButtonClick);
        }
    }
    for (int i : t.InputPanelButtons) {
        if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
            connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::PanelInputClick);
        }
    }
    if (QWidget* panel = InputPanel()) {
        if (auto* bar = panel->findChild<Slider*>("MusGain1Bar")) {
            connect(bar, &Slider::Changed, this, &ChangeDispatch::PanelGainChange);
            connect(bar, &QSlider::sliderPressed, this, [this] { SliderGesture(true); });
            connect(bar, &QSlider::sliderReleased, this, [this] { SliderGesture(false); });
        }
    }
    if (auto* b = button("PinPPBtn")) {
        connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::SpectrumClick);
    }
    if (auto* b = button("PinDCFBtn")) {
        connect(b, &BitmapButton::Clicked, this, [this](BitmapButton* x) {
            if (w_.View() != nullptr) {
                w_.View()->Editor().SetLowTrigger(ButtonAction(x, ButtonKind::Toggle) == 1);
            }
        });
    }
    for (const char* n : {"AutoModeBtn", "ManulModeBtn"}) {
        if (auto* b = button(n)) {
            connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::ModeButtonClick);
        }
    }
    for (int i : t.SceneButtons) {
        if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
            // Disconnecting first leaves SceneButtonClick as the only handler here, even if the
            // loop above connected the button by role.
            disconnect(b, &BitmapButton::Clicked, this, nullptr);
            connect(b, &BitmapButton::Clicked, this, &ChangeDispatch::SceneButtonClick);
        }
    }
    if (auto* link = qobject_cast<PlainButton*>(Named("LinkBtn"))) {
        connect(link, &PlainButton::Clicked, this, [this] { LinkButtonClick(); });
    }
    // The link button is drawn once from the session's current view; later changes arrive through
    // LinkChanged.
    ShowLinkButton(session_.View().LinkedLook);
    if (auto* a = w_.findChild<QAction*>("LinkMenuItem")) {
        connect(a, &QAction::triggered, this, [this] { LinkMenuClick(true); });
    }
    if (auto* a = w_.findChild<QAction*>("UnlinkMenuItem")) {
        connect(a, &QAction::triggered, this, [this] { LinkMenuClick(false); });
    }
    // Choosing the AUX page's inner tab by hand rebinds the band gains like the menu does.
    if (auto* aux = w_.findChild<QTabWidget*>("AuxPageCtrol")) {
        connect(aux, &QTabWidget::currentChanged, this, [this](int index) {
            BindAuxGains(index == 1);
            // The page is refreshed only while the AUX module is the current one; otherwise the
            // rebinding waits for that page to be shown.
            if (core_.Page.CurrentModule == AuxModule) {
                RefreshPage(AuxModule);
            }
        });
    }
    // Closing while online tells the processor the editor leaves.
    connect(&w_, &TForm1::Closing, this, [this] { core_.Do(intent::Leave{}); });
    if (auto* reset = qobject_cast<PlainButton*>(Named("EQResetBtn"))) {
        connect(reset, &PlainButton::Clicked, this, [this] { EqResetClick(); });
    }
}

} // namespace dq5::ui
