// Tests of the editor core over a session, without widgets.
#include "sonavel/editor/editor_core.h"

#include "sonavel/session/editor_session.h"

#include <gtest/gtest.h>

namespace dq5 {
namespace {

// A page choice re-routes the session: an edit of the shared microphone page lands
// on the microphone the page now stands for.
TEST(EditorCore, PageChoiceRoutesTheSessionsEdits) {
    EditorSession session;
    EditorCore core(session);
    core.Page.MicView = 2; // microphone 2 shown
    const PageChoice c = core.ChoosePage(2);
    EXPECT_EQ(c.Page, MakeAddr(3, 1));
    EXPECT_EQ(core.Page.CurrentModule, 3);
    EXPECT_EQ(session.Sel().MicSelect, 4);

    session.SendDatatoMCU(MakeAddr(3, 20), 77); // offline: kept, not sent
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(4, 20)), 77);
    EXPECT_EQ(session.Store().DeviceValue(MakeAddr(3, 20)), 0);
}

TEST(EditorCore, SelectionChangesGoToTheSession) {
    EditorSession session;
    EditorCore core(session);
    core.ChangeSelection([](Selection& s) { s.EffectSelect = 7; });
    EXPECT_EQ(session.Sel().EffectSelect, 7);
    EXPECT_EQ(&core.Store(), &session.Store());
}

} // namespace
} // namespace dq5
