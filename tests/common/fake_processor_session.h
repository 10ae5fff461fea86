#pragma once
// A session on a fake wire whose processor answers every frame it is sent, and the
// steps that bring it online.

#include "sonavel/session/editor_session.h"
#include "tests/common/fake_wire.h"
#include "tests/link/feed_unit.h"
#include "tests/link/link_fakes.h"

#include <gtest/gtest.h>

namespace dq5::test {

class FakeProcessorSession {
public:
    FakeProcessorSession() { WireToFakes(session, driver, wire); }

    // Answers what was written (unless silent); returns how many units were written.
    int Answer() {
        auto written = wire.writes;
        wire.Clear();
        for (auto& f : written) {
            if (!silent) {
                const auto r = Reply(f, false);
                if (!r.empty()) {
                    FeedUnit(session.Input(), CommType::Serial, r);
                }
            }
        }
        return static_cast<int>(written.size());
    }

    void GoOnline() {
        LinkInput& l = session.Input();
        session.Link();
        l.Timer1Timer();
        Answer();
        Answer();
        l.Timer1Timer();
        Answer();
        for (int i = 0; i < 500 && driver.timer2; ++i) {
            l.Timer2Timer();
            Answer();
        }
        ASSERT_TRUE(session.Online());
    }

    EditorSession session;
    FakeDriver driver;
    RecordingTransport wire;
    bool silent = false;
};

} // namespace dq5::test
