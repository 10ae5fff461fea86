#pragma once
// SessionInternals: the editor session's link lifecycle, for tests that look inside it.

#include "sonavel/link/link_lifecycle.h"
#include "sonavel/session/editor_session.h"

namespace dq5 {

struct SessionInternals {
    static LinkLifecycle& Lifecycle(EditorSession& session) { return session.Lifecycle(); }
};

} // namespace dq5
