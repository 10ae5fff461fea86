// The editor core: page choice on the session's selection and the windows' intents.
#include "sonavel/editor/editor_core.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/session/editor_session.h"

#include <variant>

namespace dq5 {

const ParameterStore& EditorCore::Store() const {
    return session_.Store();
}

const Selection& EditorCore::Sel() const {
    return session_.Sel();
}

void EditorCore::SetSelection(const Selection& sel) {
    session_.SetSelection(sel);
}

namespace {
template <class... F> struct Overloaded : F... {
    using F::operator()...;
};
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

Outcome EditorCore::Do(const Intent& i) {
    EditorSession& s = session_;
    return std::visit(
        Overloaded{
            [&](const intent::SetValue& v) {
                if (Refreshing) {
                    s.KeepEditorValue(v.Address, v.Value);
                    return Outcome::Stored;
                }
                s.SendDatatoMCU(v.Address, v.Value);
                return Outcome::Sent;
            },
            [&](const intent::KeepValue& v) {
                s.KeepEditorValue(v.Address, v.Value);
                return Outcome::Stored;
            },
            [&](const intent::ShowValue& v) {
                s.SetEditorValue(v.Address, v.Value);
                return Outcome::Stored;
            },
            [&](const intent::ResetEq& r) {
                s.ResetEq(r.Module);
                return Outcome::Sent;
            },
            [&](const intent::CopyChannel& c) {
                s.CopyChannel(c.Module, c.NavTag);
                return Outcome::Stored;
            },
            [&](const intent::PullFromDevice&) {
                s.PullFromDevice();
                return Outcome::Stored;
            },
            [&](const intent::Link&) {
                s.Link();
                return Outcome::Done;
            },
            [&](const intent::Unlink&) {
                s.Unlink();
                return Outcome::Done;
            },
            [&](const intent::Leave&) {
                s.LeaveOnClose();
                return Outcome::Done;
            },
        },
        i);
}

PageChoice EditorCore::ChoosePage(int tag) {
    Selection sel = Sel();
    const PageChoice c = SelectPage(tag, Page, sel, Store(), ManualMode != 0);
    SetSelection(sel);
    return c;
}

} // namespace dq5
