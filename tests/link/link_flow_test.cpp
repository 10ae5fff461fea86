// The send path and the parser together: answers parsed from the wire release
// the queue and run completion steps.

#include "sonavel/link/receive_parser.h"
#include "sonavel/link/send_path.h"
#include "tests/link/feed_unit.h"
#include "tests/link/recording_link_events.h"
#include "tests/link/recording_transport.h"

#include <gtest/gtest.h>

namespace dq5 {
namespace {

using Bytes = std::vector<std::uint8_t>;

class LinkFlowTest : public ::testing::TestWithParam<CommType> {
protected:
    LinkFlowTest() {
        // The same recording transport is registered for every type, so Written counts units
        // whichever transport the parameter selects.
        for (auto t : {CommType::Hid, CommType::Serial, CommType::Tcp}) {
            sender.SetTransport(t, &wire);
        }
        sender.commType = GetParam();
        // Online, with an acknowledgement ready and the hold timer on, so the first send is
        // written at once.
        flags.LinkState = LinkOnline;
        flags.AckReady = true;
        flags.HoldTimerOn = true;
    }
    // Framed by FeedUnit the way units arrive on the parameter's transport.
    void Receive(const Bytes& unit) { test::FeedUnit(parser, GetParam(), unit); }
    std::size_t Written() const { return wire.Count(); }

    ParameterStore store;
    test::RecordingTransport wire;
    test::RecordingLinkEvents ui;
    FrameSender sender;
    LinkFlags flags;
    // Members are built in declaration order, so store, sender, flags and ui must stay declared
    // above path and parser, which take references to them.
    SendPath path{store, sender, flags, ui};
    ProcessorData data;
    ReceiveParser parser{store, data, sender, flags, ui};
};

// Three queued sends write one unit; each later hold tick writes the next only after an EE BB
// acknowledgement, so the count goes 1, 1, 2, 2, 3.
TEST_P(LinkFlowTest, AcknowledgementDrainsQueueOneByOne) {
    for (int i = 0; i < 3; ++i) {
        path.SendDatatoMCU(Selection{}, MakeAddr(25, i), i);
    }
    EXPECT_EQ(Written(), 1u);
    for (std::size_t sent = 2; sent <= 3; ++sent) {
        path.HoldTimerTimer();
        EXPECT_EQ(Written(), sent - 1) << "waits for the answer";
        Receive({0xEE, 0xBB});
        path.HoldTimerTimer();
        EXPECT_EQ(Written(), sent);
    }
}

TEST_P(LinkFlowTest, StatusFrameAnswersPollAndRecallCompletes) {
    path.SendDatatoMCU(Selection{}, PresetRecallB, 4);
    EXPECT_EQ(flags.PendingMode, CheckMode::RecallB);
    // Twelve zero bytes at module 48, slot 0 answer the poll, and the next hold tick reports
    // RecallB.
    Receive(*BuildPacket(WriteMode, MakeAddr(48, 0), Bytes(12, 0)));
    path.HoldTimerTimer();
    EXPECT_EQ(ui.checks, std::vector<CheckMode>{CheckMode::RecallB});
}

INSTANTIATE_TEST_SUITE_P(Transports, LinkFlowTest,
                         ::testing::Values(CommType::Hid, CommType::Serial, CommType::Tcp));

} // namespace
} // namespace dq5
