// The page refresh of the change dispatch: every control of a page from the stores, the
// equaliser reset, the channel copy and values the processor reports by itself.
#include "sonavel/ui/editor/change_dispatch.h"
#include "sonavel/ui/editor/device_modes.h"

#include "sonavel/editor/dispatch_rules.h"
#include "sonavel/editor/entry_rules.h"
#include "sonavel/model/binding.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/main_window.h"

#include <QTabWidget>

namespace dq5::ui {

// --- Page refresh --------------------------------------------------------------------------------

void ChangeDispatch::SetPaneScale(const char* pane, Scale scale) {
    if (QWidget* p = Named(pane)) {
        SetScale(p, scale);
    }
}

void ChangeDispatch::SetSliderMaximum(const char* name, int maximum, Scale scale) {
    if (auto* bar = qobject_cast<Slider*>(Named(name))) {
        // Blocking the slider's signals keeps a position clamped by the new maximum from reaching
        // the change handlers as if the user had moved it.
        const QSignalBlocker pushed(bar); // a new range is no one's change
        bar->setMaximum(maximum);
        SetScale(bar, scale);
    }
}

void ChangeDispatch::ShowSliderValue(Slider* bar) {
    // The slider's tag selects its role, and the role picks the same handler a user's move would
    // reach, so the caption or readout it drives is redrawn after a pushed value.
    switch (RoleAt(Tag(bar))) {
    case ControlRole::OutputLevel:
        LevelBarChange(bar);
        break;
    case ControlRole::MasterVolume:
        MasterVolumeChange(bar);
        break;
    case ControlRole::BandGain:
        GainSliderChange(bar);
        break;
    default:
        ValueSliderChange(bar);
        break;
    }
}

void ChangeDispatch::RefreshControl(QWidget* c, ModuleAddr a, int v) {
    // Values are pushed with the controls' signals blocked, so only the user's own
    // changes reach the handlers; what a handler shows for a moved slider or a chosen
    // mode is then run here directly.
    if (auto* bar = qobject_cast<Slider*>(c)) {
        if (bar->objectName() == "MainMusLevelBar") {
            if (auto* pane = qobject_cast<ValuePane*>(Named("MainMusLevelPane"))) {
                // The caption is computed from the bar's position before v is pushed; under any
                // scale other than MixLevel the position is doubled, so position 40 reads "80%".
                const int pos =
                    ScaleOf(pane) == Scale::MixLevel ? bar->Position() : 2 * bar->Position();
                pane->SetCaption(QString::number(pos) + "%");
            }
        }
        {
            const QSignalBlocker pushed(bar);
            bar->SetPosition(v);
        }
        ShowSliderValue(bar);
    } else if (auto* b = qobject_cast<BitmapButton*>(c)) {
        // A nonzero stored value selects place 0 and zero selects place 1; phase and toggle
        // buttons then run their own action, while other buttons only show v as pressed or
        // released.
        SetPlace(b, v != 0 ? 0 : 1);
        const ControlRole role = RoleAt(a);
        if (role == ControlRole::Phase) {
            ButtonAction(b, ButtonKind::Phase);
        } else if (role == ControlRole::Toggle) {
            ButtonAction(b, ButtonKind::Toggle); // the toggle turns it into the stored state
        } else {
            b->SetDown(v != 0);
        }
    } else if (auto* l = qobject_cast<DropList*>(c)) {
        {
            const QSignalBlocker pushed(l);
            // An index past the list's end clears the selection instead, so v = 5 on a three-item
            // list gives -1.
            l->SetItemIndex(v < l->count() ? v : -1);
        }
        QWidget* first = w_.Widget(Tables().CompanionAt(a, 0));
        // Only lists whose first companion is a label or bitmap button have a mode highlight to
        // redraw.
        if (qobject_cast<Label*>(first) != nullptr ||
            qobject_cast<BitmapButton*>(first) != nullptr) {
            ModeChange(l); // the highlight; nothing is sent while refreshing
        }
    } else if (auto* e = qobject_cast<EditBox*>(c)) {
        // Edit boxes take the raw stored value through ApplyValue rather than a position or index.
        ApplyValue(e, 0, true, v);
    }
}

void ChangeDispatch::RefreshPage(int module) {
    const ParameterStore& store = Store();
    PageState& page = core_.Page;
    const BindingTables& t = Tables();
    // 1.
    page.BindingBusy = true;
    core_.Refreshing = true;
    // 2.
    core_.Do(intent::PullFromDevice{});
    // 3. The output page follows the output selection.
    const OutputSetup out = OutputSetupFor(core_.Sel().OutputSelect);
    SetPaneScale("MainMusLevelPane", out.LevelPaneScale);
    SetSliderMaximum("MainMusHPFreBar", out.FreqMaximum, out.FreqScale);
    SetSliderMaximum("MainMusLPFreBar", out.FreqMaximum, out.FreqScale);
    if (out.Subwoofer) {
        auto* lp = qobject_cast<Slider*>(Named("MainMusLPFreBar"));
        auto* pane = qobject_cast<ValuePane*>(Named("MainMusLPFrePane"));
        if (lp != nullptr && pane != nullptr) {
            // The position is clamped to the FreqText table, so a position beyond FreqSteps - 1
            // shows the last frequency's text.
            const int pos = std::clamp(lp->Position(), 0, FreqSteps - 1);
            pane->SetCaption(QString::fromLatin1(
                                 FreqText[static_cast<std::size_t>(pos)].data(),
                                 static_cast<int>(FreqText[static_cast<std::size_t>(pos)].size())) +
                             "Hz");
        }
    }
    // A nonzero link address retags the right-channel delay and level controls with slots 10 and
    // 11 of the right module, so they read and write that module.
    if (out.LinkAddress != 0) {
        const int r = out.RightModule;
        auto tag = [this](const char* n, int v) {
            if (QWidget* c = Named(n)) {
                SetTag(c, v);
            }
        };
        tag("MainLRLinkBox", out.LinkAddress);
        tag("MainRdelayBar", MakeAddr(r, 10));
        tag("MainRdelayPane", MakeAddr(r, 10));
        tag("MainRLevelBar", MakeAddr(r, 11));
        tag("MainRLevelPane", MakeAddr(r, 11));
    }
    {
        // The AUX gains are edited on whichever sub-page shows them.
        auto* aux = w_.findChild<QTabWidget*>("AuxPageCtrol");
        BindAuxGains(aux != nullptr && aux->currentIndex() == 1);
    }
    // 4.
    {
        const int scene = store.DeviceValue(MakeAddr(0, 86));
        // Only 0 and 1 are accepted as scenes; any other device value selects scene 0.
        core_.ChangeSelection(
            [&](Selection& sel) { sel.Scene = (scene == 0 || scene == 1) ? scene : 0; });
    }
    // 5.
    for (int d : EditorModules) {
        // Module 100 refreshes every editor module; any other number refreshes only that module.
        if (d != module && module != 100) {
            continue;
        }
        // Each slot of the module is visited, and slots with no control bound to them are skipped.
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(d)]; ++s) {
            const ModuleAddr a = MakeAddr(d, s);
            if (QWidget* c = At(a)) {
                RefreshControl(c, a, store.UiValue(a));
            }
        }
    }
    // 6. Right-channel output controls.
    if (out.LinkAddress != 0) {
        const int r = out.RightModule;
        for (int s : {10, 11}) {
            // The right-channel controls are refreshed separately because their tags were just
            // moved to the right module, so its stored values are read here.
            if (auto* bar = qobject_cast<Slider*>(At(MakeAddr(r, s)))) {
                RefreshControl(bar, MakeAddr(r, s), store.UiValue(MakeAddr(r, s)));
            }
        }
        if (auto* box = qobject_cast<DropList*>(Named("MainLRLinkBox"))) {
            const QSignalBlocker pushed(box);
            box->SetItemIndex(store.UiValue(out.LinkAddress));
        }
    }
    // 7. Pair views.
    core_.MusicLRView = RefreshedView(core_.MusicLRView, store.UiValue(8));
    page.MicView = RefreshedView(page.MicView, store.UiValue(MakeAddr(3, 13)));
    page.MainLRView = RefreshedView(page.MainLRView, store.UiValue(89));
    page.SurroundLRView = RefreshedView(page.SurroundLRView, store.UiValue(90));
    // 8.
    core_.ManualMode = store.UiValue(85) != 0 ? 1 : 0;
    // 9.
    if (auto* pitch = Named("MusPitchBar")) {
        auto* sw = qobject_cast<DropList*>(Named("MusPitchSW"));
        // The pitch bar is enabled only when the switch list exists and has an item past the first
        // chosen.
        pitch->setEnabled(sw != nullptr && sw->ItemIndex() > 0);
    }
    // 10. Left/sync/right buttons.
    {
        int view = -1;
        if (page.CurrentModule == 3) {
            view = page.MicView;
        } else if (page.CurrentNavTag == 5) {
            view = page.MainLRView;
        } else if (page.CurrentNavTag == 6) {
            view = page.SurroundLRView;
        }
        // Only views 0 to 2 are acted on; every left/sync/right button whose tag equals the view
        // is activated.
        if (view >= 0 && view <= 2) {
            for (int i : t.LeftSyncRightButtons) {
                if (QWidget* b = w_.Widget(i); b != nullptr && Tag(b) == view) {
                    ButtonAction(b, ButtonKind::LeftSyncRight);
                }
            }
        }
    }
    // 11. EQ through.
    if (auto* through = qobject_cast<BitmapButton*>(Named("MusEQAllpassBtn"))) {
        const int m = page.CurrentModule;
        const int first = m >= 0 && m < ModuleCount ? EqFirstSlot[static_cast<std::size_t>(m)] : 0;
        // The through button is tagged with the slot just before the module's first EQ slot, so
        // with m = 1 and a first slot of 20 the tag is 275; a module out of range gives m * 256 -
        // 1.
        const ModuleAddr tag = m * 256 + first - 1;
        SetTag(through, tag);
        // A stored zero sets place 1, and modules 2 and AuxModule always start from place 1
        // whatever is stored.
        SetPlace(through, InStore(tag) && store.UiValue(tag) == 0 ? 1 : 0);
        if (m == 2 || m == AuxModule) {
            SetPlace(through, 1);
        }
        // The toggle's result becomes the module's through flag and decides whether the pass label
        // shows.
        const int r = ButtonAction(through, ButtonKind::Toggle);
        const int tm = ModuleOf(tag);
        if (tm >= 0 && tm < ModuleCount) {
            core_.EqThroughFlag[static_cast<std::size_t>(tm)] = r;
        }
        if (QWidget* l = Named("EQPassLabel")) {
            l->setVisible(r != 0);
        }
    }
    // 12. Operating mode: the mode buttons' own handler (its send is held back).
    ModeButtonClick(
        qobject_cast<BitmapButton*>(Named(core_.ManualMode == 1 ? "ManulModeBtn" : "AutoModeBtn")));
    // 13. System page switches.
    {
        // With first true the off button is shown down and the on button up, and the reverse
        // otherwise; nothing is changed unless both buttons exist.
        auto press = [this](const char* on, const char* off, bool first) {
            auto* a = qobject_cast<BitmapButton*>(Named(on));
            auto* b = qobject_cast<BitmapButton*>(Named(off));
            if (a != nullptr && b != nullptr) {
                a->SetDown(!first);
                b->SetDown(first);
            }
        };
        if (QWidget* g = Named("SysHintLoadGrop")) {
            // The load hint shows only while the device value at slot 21 of module 30 is zero.
            g->setVisible(store.DeviceValue(MakeAddr(30, 21)) == 0);
        }
        press("SysLRBtn1", "SysLRBtn2", store.DeviceValue(MakeAddr(30, 3)) != 0);
        // The lock pair is clicked, as the user would; while refreshing it sends nothing.
        if (auto* lock = qobject_cast<BitmapButton*>(
                Named(store.DeviceValue(MakeAddr(30, 4)) != 0 ? "SysPanelBtn2" : "SysPanelBtn1"))) {
            SystemSwitchClick(lock);
        }
        press("SysVolRunBtn1", "SysVolRunBtn2", store.UiValue(MakeAddr(25, 9)) != 0);
    }
    // 14. Preset lists from the session's names, with the processor's selections.
    if (modes_ != nullptr) {
        modes_->FillPresetBoxes();
    }
    // 15. Input list.
    if (auto* input = qobject_cast<DropList*>(Named("SysInputBox"))) {
        const QSignalBlocker pushed(input); // refilled, not chosen
        const int keep = input->ItemIndex();
        // The device value is clamped to 0 through 5, so the list gets k + 1 names; with k = 2
        // there are three items and only input buttons 0 to 2 stay visible.
        const int k = std::clamp(store.DeviceValue(MakeAddr(30, 20)), 0, 5);
        input->clear();
        const int lang = w_.State().Language;
        for (int i = 0; i <= k; ++i) {
            const NamePair& n = InputNames[static_cast<std::size_t>(i)];
            const std::string_view s = lang == Chinese ? n.Chinese : n.English;
            input->addItem(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
        }
        for (const std::vector<int>* g : {&t.InputButtons, &t.InputPanelButtons}) {
            for (std::size_t i = 0; i < g->size(); ++i) {
                if (QWidget* b = w_.Widget((*g)[i])) {
                    b->setVisible(static_cast<int>(i) <= k);
                }
            }
        }
        // The earlier choice is kept if it still fits the refilled list, otherwise the list is
        // left with no selection.
        input->SetItemIndex(keep < input->count() ? keep : -1);
        // The input button matching the kept choice is activated so its highlight matches the
        // list.
        if (keep >= 0 && keep < static_cast<int>(t.InputButtons.size())) {
            ButtonAction(w_.Widget(t.InputButtons[static_cast<std::size_t>(keep)]),
                         ButtonKind::Input);
        }
    }
    // 16 to 18.
    page.BindingBusy = false;
    if (w_.View() != nullptr) {
        // The curve is redrawn for the current module once the controls hold their new values.
        w_.View()->RedrawEQCurve(AllPoints, page.CurrentModule);
    }
    core_.Refreshing = false;
    // 19. First refresh of a connection to a locked processor: the unlock box.
    if (store.UiValue(MakeAddr(30, 4)) == 1) {
        core_.Do(intent::UnlockStep{});
    }
}

void ChangeDispatch::ResetEq(int module) {
    // The module actually reset is the one ResetModule derives from the current selection, and the
    // same module's page is then refreshed.
    const int m = ResetModule(module, core_.Sel());
    core_.Do(intent::ResetEq{m});
    RefreshPage(m);
}

void ChangeDispatch::CopyChannel(int module) {
    // The copy is sent with the current navigation tag alongside the module.
    core_.Do(intent::CopyChannel{module, core_.Page.CurrentNavTag});
}

void ChangeDispatch::ValuesChanged(const ValuesChange& change) {
    // Only values reported by the processor are shown here; other causes are ignored.
    if (change.Cause != ChangeCause::ProcessorValue) {
        return;
    }
    const ParameterStore& store = Store();
    // The previous flag is restored at the end, so a report arriving during a page refresh leaves
    // Refreshing raised.
    const bool refreshing = core_.Refreshing;
    core_.Refreshing = true; // shown, never sent back
    for (ModuleAddr a = change.First; a <= change.Last; ++a) {
        // Addresses outside the store, and addresses the current selection maps to a different
        // device address, are skipped.
        if (!InStore(a) || ParameterStore::ToDeviceAddress(core_.Sel(), a) != a) {
            continue; // not the channel the editor shows
        }
        const int v = store.DeviceValue(a);
        core_.Do(intent::ShowValue{a, v});
        QWidget* partner = w_.Widget(Tables().PartnerAt(a));
        // A value pane partner is updated through ApplyValue so its slider follows; without one,
        // the control at the address is refreshed directly.
        if (qobject_cast<ValuePane*>(partner) != nullptr) {
            ApplyValue(partner, 0, true, v); // the pane and its slider
        } else if (QWidget* c = At(a)) {
            RefreshControl(c, a, v);
        }
    }
    core_.Refreshing = refreshing;
}

} // namespace dq5::ui
