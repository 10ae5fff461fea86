// Value entry of the change dispatch: ApplyValue, typed text, the mode change and the send.
#include "sonavel/ui/editor/change_dispatch.h"

#include "sonavel/editor/dispatch_rules.h"
#include "sonavel/editor/entry_rules.h"
#include "sonavel/model/binding.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/main_window.h"

#include <QMessageBox>

#include <cmath>

namespace dq5::ui {

namespace {

// Half-to-even rounding of a slider position.
int RoundPosition(double x) {
    // std::nearbyint rounds with the current floating-point rounding mode. Under the default mode,
    // 2.5 becomes 2 and 3.5 becomes 4, so a position exactly halfway between two steps does not
    // always move up.
    return static_cast<int>(std::nearbyint(x));
}

} // namespace

// Each value that leaves the dispatch goes through here as one SetValue intent to the core.
// ApplyValue reaches it only for user entries, and ModeChange reaches it only when no refresh is
// running.
void ChangeDispatch::Send(ModuleAddr a, int value) {
    core_.Do(intent::SetValue{a, value});
}

// --- ApplyValue -----------------------------------------------------------------------------

void ChangeDispatch::ApplyValue(QWidget* control, int step, bool displayOnly, double x) {
    if (control == nullptr) {
        return;
    }
    const ParameterStore& store = Store();
    ModuleAddr address = 0;
    auto* edit = qobject_cast<EditBox*>(control);
    auto* pane = qobject_cast<ValuePane*>(control);
    auto* list = qobject_cast<DropList*>(control);
    // Only edit boxes, value panes and drop lists are handled; any other control, and a null one,
    // leaves everything untouched.
    if (edit == nullptr && pane == nullptr && list == nullptr) {
        return;
    }
    // Lists without a scale (filter types, inputs) and panes the scales do not
    // handle (master volumes) show their values elsewhere.
    const std::optional<Scale> known = ScaleOf(control);
    // A list is handled only when its scale is ListItem; a list with no scale, or with another
    // scale, returns here.
    if (list != nullptr && known != Scale::ListItem) {
        return;
    }
    const Scale scale = known.value_or(Scale::None);
    // A pane without a scale counts as Scale::None. Panes whose scale number is 5 or less return
    // here.
    if (pane != nullptr && NumberOf(scale) <= 5) {
        return;
    }
    // Nothing is shown, sent or recorded for a control whose tag gives an address outside the
    // store.
    address = QAddress(store, Tag(control));
    if (!InStore(address)) {
        return;
    }

    // 2. Step, clamp and show.
    const int direction = (displayOnly || step == 0) ? 0 : (step == 1 ? 1 : -1);
    const int currentModule = core_.Page.CurrentModule;
    Formatted f;
    if (displayOnly) {
        // A display may ask for the store to be corrected as well. EditorMirror sends the fixed
        // value as a ShowValue intent, and BothMirrors sends it as a KeepValue intent.
        const Shown shown = DisplayValue(store, scale, address, static_cast<int>(x));
        if (shown.Fix == StoreFix::EditorMirror) {
            core_.Do(intent::ShowValue{address, shown.FixValue});
        } else if (shown.Fix == StoreFix::BothMirrors) {
            core_.Do(intent::KeepValue{address, shown.FixValue});
        }
        f = shown;
    } else {
        f = EnterValue(store, scale, address, static_cast<int>(std::trunc(x)), direction,
                       currentModule);
    }
    // From here on the formatted raw value replaces the input, so the slider, the send and the
    // last change all use the stepped and clamped value.
    x = f.Raw;
    if (edit != nullptr) {
        // Blocking keeps setText from emitting the box's change signals back into the dispatch.
        const QSignalBlocker b(edit);
        edit->setText(QString::fromStdString(f.Text));
        // An AUX band gain shows on the band strip and on the limits page alike.
        if (auto* twin = qobject_cast<EditBox*>(AuxGainTwin(edit))) {
            const QSignalBlocker tb(twin);
            twin->setText(edit->text());
        }
    } else if (pane != nullptr) {
        pane->SetCaption(QString::fromStdString(f.Text));
    } else if (scale == Scale::ListItem) {
        // A blocker on nullptr blocks nothing, so a user's choice still emits the list's signals
        // and only a display is silenced.
        const QSignalBlocker pushed(displayOnly ? list : nullptr); // a display is no choice
        // A raw value past the last item selects nothing (-1).
        list->SetItemIndex(f.Raw < list->count() ? f.Raw : -1);
    }

    // 3. The band's point on the curve.
    if (scale == Scale::BandFreq || scale == Scale::BandGain || scale == Scale::BandQ) {
        if (scale == Scale::BandFreq) {
            if (QWidget* c = At(address)) {
                st_.ActiveEdit = c;
            }
        }
        ButtonAction(control, PointOf(EqFamily[static_cast<std::size_t>(ModuleOf(address))]));
    }

    // 4 and 5. The value and the slider of the same address.
    const int value = static_cast<int>(std::trunc(x));
    Slider* bar = qobject_cast<Slider*>(At(address));
    if (bar == nullptr) {
        // When no slider sits at the address itself, the address's first companion is tried.
        bar = qobject_cast<Slider*>(w_.Widget(Tables().CompanionAt(address, 0)));
    }
    if (bar != nullptr) {
        // SliderSync is true only while this method moves the slider, and it is cleared before
        // anything is sent.
        core_.SliderSync = true;
        if (displayOnly) {
            // A display moves the slider silently and shows its value only when the position
            // actually changed; a user entry goes through MoveSlider instead.
            const int before = bar->Position();
            {
                const QSignalBlocker pushed(bar);
                bar->SetPosition(RoundPosition(x));
            }
            if (bar->Position() != before) {
                ShowSliderValue(bar);
            }
        } else {
            MoveSlider(bar, RoundPosition(x));
        }
        core_.SliderSync = false;
    }
    // 6. Both mirrors for the band and plain scales (a user value reaches them with
    // its send, so the history sees the value from before it).
    if (displayOnly && NumberOf(scale) <= NumberOf(Scale::BandQ)) {
        core_.Do(intent::KeepValue{address, value});
    }
    // 7.
    if (!displayOnly) {
        Send(address, value);
    }
    // 8.
    if (NumberOf(scale) <= NumberOf(Scale::SubFreqPane) && !core_.Page.BindingBusy) {
        core_.LastChangeAddress = address;
        core_.LastChangeValue = value;
    }
}

void ChangeDispatch::ApplyTypedText(int step) {
    auto* edit = qobject_cast<EditBox*>(st_.ActiveEdit.data());
    if (edit == nullptr || edit == Example()) {
        return;
    }
    const std::string text = edit->text().toStdString();
    // Text that cannot be read as a number puts back the box's text from before the edit and
    // changes nothing.
    const std::optional<double> n = ReadTypedNumber(CleanNumberText(text));
    if (!n) {
        const QSignalBlocker b(edit);
        edit->setText(st_.ActiveEditText);
        return;
    }
    const std::optional<Scale> scale = ScaleOf(edit);
    if (!scale) {
        // A box without a scale only warns; the value still goes through with Scale::None.
        QMessageBox::warning(&w_, QString(), "error");
    }
    // The begin and end intents wrap the whole entry, so the typed value counts as one gesture.
    core_.Do(intent::BeginGesture{GestureKind::TypedValue});
    ApplyValue(edit, step, false, ParseValue(scale.value_or(Scale::None), *n));
    core_.Do(intent::EndGesture{});
    // The text as now shown becomes the one restored after the next unreadable entry.
    st_.ActiveEditText = edit->text();
}

void ChangeDispatch::SliderGesture(bool begins) {
    // Repeated begins or ends are ignored, so each BeginGesture is followed by exactly one
    // EndGesture.
    if (begins == sliderGesture_) {
        return;
    }
    sliderGesture_ = begins;
    if (begins) {
        core_.Do(intent::BeginGesture{GestureKind::SliderDrag});
    } else {
        core_.Do(intent::EndGesture{});
    }
}

void ChangeDispatch::ModeChange(DropList* list) {
    const ModuleAddr address = Tag(list);
    int value = list->ItemIndex();
    if (!InStore(address) || value < 0) {
        return;
    }
    const BindingTables& t = Tables();
    // The companion index is capped at 3. Item 5 uses companion 3; a label companion then caps the
    // value at 3, and a bitmap button companion caps it at 2.
    QWidget* companion = w_.Widget(t.CompanionAt(address, std::min(value, 3)));
    const bool typeList = qobject_cast<BitmapButton*>(companion) != nullptr;
    if (typeList) {
        value = std::min(value, 2);
        ButtonAction(companion, ButtonKind::DynamicType);
    } else if (qobject_cast<Label*>(companion) != nullptr) {
        value = std::min(value, 3);
        ButtonAction(companion, ButtonKind::ModeLabel);
    }
    // During a refresh the companion still follows the list, but nothing is sent or recorded.
    if (core_.Refreshing) {
        return;
    }
    Send(address, value);
    if (!typeList) {
        // For a mode list, the Q box that belongs to the new mode becomes the active edit and
        // shows its stored value without sending.
        const ModuleAddr q = ModeQAddress(address, value);
        if (QWidget* qEdit = At(q)) {
            st_.ActiveEdit = qEdit;
            ApplyValue(qEdit, 0, true, Store().UiValue(q));
        }
    }
    core_.LastChangeAddress = address;
    core_.LastChangeValue = value;
}

} // namespace dq5::ui
