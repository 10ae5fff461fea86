#pragma once
// Test access to the session's insides: its store, for setting up a processor's state
// directly, and its link lifecycle, for tests that look inside the link.

#include "sonavel/link/link_lifecycle.h"
#include "sonavel/session/editor_session.h"

namespace dq5 {

struct SessionTestAccess {
    static ParameterStore& Store(EditorSession& s) { return s.WritableStore(); }
    static LinkLifecycle& Lifecycle(EditorSession& s) { return s.Lifecycle(); }
    // Changes one field of the session's selection.
    template <class F> static void Select(EditorSession& s, F change) {
        Selection sel = s.Sel();
        change(sel);
        s.SetSelection(sel);
    }
};

} // namespace dq5
