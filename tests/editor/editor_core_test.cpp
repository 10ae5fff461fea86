// Tests of the editor core over a session, without widgets.
#include "sonavel/editor/editor_core.h"

#include "sonavel/session/editor_session.h"
#include "tests/common/fake_processor_session.h"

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

// A value the user sets goes to the processor; the same value reported by a control
// while its page is redrawn stays in the stores and is never sent.
TEST(EditorCore, ARedrawNeverReachesTheProcessor) {
    test::FakeProcessorSession p;
    p.GoOnline();
    p.Answer();
    EditorCore core(p.session);
    const ModuleAddr a = MakeAddr(0, 11);
    auto written = [&p] {
        for (int i = 0; i < 5 && p.wire.writes.empty(); ++i) {
            p.session.Input().Timer2Timer();
        }
        return p.Answer();
    };

    core.Refreshing = true;
    EXPECT_EQ(core.Do(intent::SetValue{a, 150}), Outcome::Stored);
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(core.Store().UiValue(a), 150);
    EXPECT_EQ(core.Store().DeviceValue(a), 150);

    core.Refreshing = false;
    EXPECT_EQ(core.Do(intent::SetValue{a, 151}), Outcome::Sent);
    EXPECT_EQ(written(), 1);
    EXPECT_EQ(core.Store().DeviceValue(a), 151);
}

// A display's corrections: a Q lowered in the editor mirror only, an AUX limit in both.
TEST(EditorCore, DisplayCorrectionsKeepTheirMirrors) {
    EditorSession session;
    EditorCore core(session);
    const ModuleAddr q = MakeAddr(0, 13);
    const ModuleAddr limit = MakeAddr(21, 31);
    core.Do(intent::ShowValue{q, 100});
    core.Do(intent::KeepValue{limit, 180});
    EXPECT_EQ(core.Store().UiValue(q), 100);
    EXPECT_EQ(core.Store().DeviceValue(q), 0);
    EXPECT_EQ(core.Store().UiValue(limit), 180);
    EXPECT_EQ(core.Store().DeviceValue(limit), 180);
}

} // namespace
} // namespace dq5
