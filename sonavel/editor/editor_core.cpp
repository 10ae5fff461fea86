// The editor core: page choice on the session's selection.
#include "sonavel/editor/editor_core.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/session/editor_session.h"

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

PageChoice EditorCore::ChoosePage(int tag) {
    Selection sel = Sel();
    const PageChoice c = SelectPage(tag, Page, sel, Store(), ManualMode != 0);
    SetSelection(sel);
    return c;
}

} // namespace dq5
