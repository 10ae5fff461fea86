#pragma once
// Test access to the session's store, for setting up a processor's state directly.

#include "sonavel/session/editor_session.h"

namespace dq5 {

struct SessionTestAccess {
    static ParameterStore& Store(EditorSession& s) { return s.WritableStore(); }
    // Changes one field of the session's selection.
    template <class F> static void Select(EditorSession& s, F change) {
        Selection sel = s.Sel();
        change(sel);
        s.SetSelection(sel);
    }
};

} // namespace dq5
