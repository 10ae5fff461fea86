// A dispatch for window tests that need no change dispatch: pages show the editor
// mirror as text and only the navigation buttons act.
#include "tests/ui/stub_dispatch.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/main_window.h"

namespace dq5::ui {

void StubDispatch::RefreshPage(int module) {
    // Shows the editor mirror on the module's controls as text; nothing else.
    const ParameterStore& store = window_.Store();
    const BindingTables& t = window_.Tables();
    window_.Core().Page.BindingBusy = true;
    auto fill = [&](int m) {
        for (int s = 0; s < SlotCount[m]; ++s) {
            const ModuleAddr a = MakeAddr(m, s);
            const int raw = store.UiValue(a);
            QWidget* c = window_.ControlAt(a);
            if (c == nullptr || t.ControlAt(a) == ExampleIndex) {
                continue;
            }
            const Scale scale = ScaleOf(c).value_or(Scale::None);
            if (auto* e = qobject_cast<EditBox*>(c)) {
                e->SetText(QString::fromStdString(FormatValue(scale, raw, IsShelfQ(a)).Text));
            } else if (auto* l = qobject_cast<DropList*>(c)) {
                l->SetItemIndex(raw < l->count() ? raw : -1);
            } else if (auto* bar = qobject_cast<Slider*>(c)) {
                bar->SetPosition(raw);
            }
            if (auto* pane = qobject_cast<ValuePane*>(window_.Widget(t.PartnerAt(a)))) {
                const Scale ps = ScaleOf(pane).value_or(Scale::None);
                pane->SetCaption(ps == Scale::None
                                     ? QString::number(raw)
                                     : QString::fromStdString(FormatValue(ps, raw).Text));
            }
            if (auto* gain = qobject_cast<Slider*>(window_.Widget(t.CompanionAt(a, 0)))) {
                gain->SetPosition(raw);
            }
        }
    };
    if (module == 100) {
        for (int m : EditorModules) {
            fill(m);
        }
    } else if (module >= 0 && module < ModuleCount) {
        fill(module);
        fill(25); // the master volumes stay in view
    }
    window_.Core().Page.BindingBusy = false;
}

void StubDispatch::ApplyDragged(DragTarget, ModuleAddr address, double raw) {
    window_.Session().SetEditorValue(address, static_cast<int>(raw));
    last_ = {address, static_cast<int>(raw)};
}

int StubDispatch::ButtonAction(QObject* button, ButtonKind kind) {
    // Only the navigation kind.
    return kind == ButtonKind::Navigation ? window_.NavigationAction(button) : 0;
}

void StubDispatch::ResetEq(int module) {
    // Only the start-up reset of every channel (100), which sends nothing.
    if (module == 100) {
        window_.Session().ResetEq(100);
    }
}

void StubDispatch::MoveSlider(Slider* bar, int position) {
    bar->SetPosition(position);
}

} // namespace dq5::ui
