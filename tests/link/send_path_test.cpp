// Tests of the send path: queue, acknowledgements, keep-alive and timeouts.
#include "sonavel/link/send_path.h"
#include "tests/link/recording_link_events.h"
#include "tests/link/recording_transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace dq5 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies BuildShortFrame's result into a vector so it compares directly with wire.writes entries.
Bytes Frame(int mode, int addr, int value) {
    const auto f = BuildShortFrame(mode, addr, value);
    return Bytes(f.begin(), f.end());
}

class SendPathTest : public ::testing::Test {
protected:
    SendPathTest() {
        sender.SetTransport(CommType::Serial, &wire);
        sender.commType = CommType::Serial;
    }

    // This is the state in which a change is written at once: the link is online, the previous
    // frame was answered and the hold timer runs.
    void GoOnline() {
        flags.LinkState = LinkOnline;
        flags.AckReady = true;
        flags.HoldTimerOn = true;
    }
    // Each call is one 20 ms tick of the hold timer.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            path.HoldTimerTimer();
        }
    }
    const Bytes& Last() const { return wire.writes.back(); }

    ParameterStore store;
    Selection sel;
    test::RecordingTransport wire;
    test::RecordingLinkEvents ui;
    FrameSender sender;
    LinkFlags flags;
    SendPath path{store, sender, flags, ui};
};

// Module 25 is not remapped by the selection values.
constexpr ModuleAddr A = MakeAddr(25, 4);
constexpr ModuleAddr B = MakeAddr(25, 9);

// The first change is written at once and clears AckReady. The next two, to the same address,
// merge into one queued entry holding 12. Ticks send nothing until AckReady is set again; then one
// tick sends the merged entry.
TEST_F(SendPathTest, SameAddressCollapsesWhileWaiting) {
    GoOnline();
    path.SendDatatoMCU(sel, A, 10);
    EXPECT_FALSE(flags.AckReady);
    ASSERT_EQ(wire.writes.size(), 1u);
    EXPECT_EQ(Last(), Frame(WriteMode, A, 10));

    path.SendDatatoMCU(sel, A, 11);
    path.SendDatatoMCU(sel, A, 12);
    EXPECT_EQ(path.Queue().Size(), 1);
    Ticks(3);
    EXPECT_EQ(wire.writes.size(), 1u) << "nothing goes out before the answer";

    flags.AckReady = true; // the parser saw EE BB
    Ticks(1);
    ASSERT_EQ(wire.writes.size(), 2u);
    EXPECT_EQ(Last(), Frame(WriteMode, A, 12));
    EXPECT_FALSE(flags.AckReady);
    EXPECT_TRUE(path.Queue().Empty());
    EXPECT_EQ(store.DeviceValue(A), 12);
}

// Only the newest entry can merge: A, B, A stays three entries, and one goes out per acknowledged
// tick, in order.
TEST_F(SendPathTest, OnlyNewestEntryMerges) {
    GoOnline();
    flags.AckReady = false;
    path.SendDatatoMCU(sel, A, 1);
    path.SendDatatoMCU(sel, B, 2);
    path.SendDatatoMCU(sel, A, 3);
    EXPECT_EQ(path.Queue().Size(), 3);
    EXPECT_TRUE(wire.writes.empty());

    std::vector<Bytes> expected{Frame(WriteMode, A, 1), Frame(WriteMode, B, 2),
                                Frame(WriteMode, A, 3)};
    for (const auto& e : expected) {
        flags.AckReady = true;
        Ticks(1);
        EXPECT_EQ(Last(), e);
    }
}

// When offline, the value goes into both the UI and the device values, and nothing is queued or
// written.
TEST_F(SendPathTest, OfflineOnlyStores) {
    path.SendDatatoMCU(sel, A, 77);
    EXPECT_EQ(store.UiValue(A), 77);
    EXPECT_EQ(store.DeviceValue(A), 77);
    EXPECT_TRUE(wire.writes.empty());
    EXPECT_TRUE(path.Queue().Empty());
}

// With MicSelect 4 the frame carries the address from ToDeviceAddress, not the editor address.
TEST_F(SendPathTest, ChangeGoesToRemappedDeviceAddress) {
    GoOnline();
    sel.MicSelect = 4;
    const ModuleAddr editor = MakeAddr(3, 5);
    const ModuleAddr device = ParameterStore::ToDeviceAddress(sel, editor);
    path.SendDatatoMCU(sel, editor, 9);
    EXPECT_EQ(Last(), Frame(WriteMode, device, 9));
}

// The recall frame (module 30, slot 2, value 3) goes out at once. The label shows Loading,
// LinkState drops to 0 and RecallA is pending. The check window opens only on the first tick after
// the answer, and that tick clears the pending mode.
TEST_F(SendPathTest, RecallWhileIdleArmsCompletionStep) {
    GoOnline();
    path.SendDatatoMCU(sel, PresetRecallA, 3);
    EXPECT_EQ(Last(), (Bytes{0xF5, 0xC0, 0x06, 0xB7, 0x1E, 0x02, 0x03, 0x00, 0xCF}));
    EXPECT_EQ(ui.labels, std::vector<LinkText>{LinkText::Loading});
    EXPECT_EQ(flags.LinkState, 0);
    EXPECT_EQ(flags.PendingMode, CheckMode::RecallA);

    Ticks(10);
    EXPECT_TRUE(ui.checks.empty());
    flags.AckReady = true;
    Ticks(1);
    EXPECT_EQ(ui.checks, std::vector<CheckMode>{CheckMode::RecallA});
    EXPECT_EQ(flags.PendingMode, CheckMode::None);
}

// When a frame is already waiting, the recall is queued and later sent as an ordinary frame. It
// sets no pending mode, no label and no link-state change.
TEST_F(SendPathTest, RecallWhileBusyIsQueuedWithoutCompletion) {
    GoOnline();
    path.SendDatatoMCU(sel, A, 1);
    path.SendDatatoMCU(sel, PresetRecallA, 3);
    flags.AckReady = true;
    Ticks(1);
    EXPECT_EQ(Last(), Frame(WriteMode, PresetRecallA, 3));
    EXPECT_EQ(flags.PendingMode, CheckMode::None);
    EXPECT_EQ(flags.LinkState, LinkOnline);
    EXPECT_TRUE(ui.labels.empty());
}

// Each case starts with GoOnline. A pending WriteHint is overwritten in every case: the recalls
// leave LinkState 0, the save-name commands keep it at 2, and an ordinary address sets None.
TEST_F(SendPathTest, CommandTable) {
    struct Case {
        ModuleAddr addr;
        CheckMode pending;
        int linkState;
    };
    for (const Case c :
         {Case{PresetRecallA, CheckMode::RecallA, 0}, Case{PresetSaveNameA, CheckMode::SavedA, 2},
          Case{PresetRecallB, CheckMode::RecallB, 0}, Case{PresetSaveNameB, CheckMode::SavedB, 2},
          Case{A, CheckMode::None, 2}}) {
        GoOnline();
        flags.PendingMode = CheckMode::WriteHint;
        path.SendDatatoMCU(sel, c.addr, 1);
        EXPECT_EQ(flags.PendingMode, c.pending) << c.addr;
        EXPECT_EQ(flags.LinkState, c.linkState) << c.addr;
    }
}

TEST_F(SendPathTest, SendEqDataClearsAckReady) {
    GoOnline();
    path.SendEQDatatoMCU(sel, A, 1);
    EXPECT_FALSE(flags.AckReady);
}

// 17 reads 7702 (module 30 slot 22) with value 0, 102 sends the poll frame, and 170 writes 7728
// (module 30 slot 48) with value 170. 18 writes nothing.
TEST_F(SendPathTest, LinkFrames) {
    struct Case {
        int numm;
        Bytes frame;
    };
    for (const auto& c : {Case{17, Frame(ReadMode, 7702, 0)}, Case{102, Frame(ReadMode, 7696, 48)},
                          Case{170, Frame(WriteMode, 7728, 170)}}) {
        wire.Clear();
        path.PCtoMCUAckSign(c.numm);
        ASSERT_EQ(wire.writes.size(), 1u);
        EXPECT_EQ(Last(), c.frame);
    }
    wire.Clear();
    path.PCtoMCUAckSign(18);
    EXPECT_TRUE(wire.writes.empty());
}

// Tick numbers (20 ms each) at which polls go out and the link is lost.
TEST_F(SendPathTest, KeepAliveTimeline) {
    // The loop ends at the first check-window call. Losing the link also stops the hold timer.
    GoOnline();
    const Bytes poll = Frame(ReadMode, 7696, 48);
    std::vector<int> pollTicks;
    int lostAt = 0;
    for (int t = 1; t <= 400 && lostAt == 0; ++t) {
        const auto before = wire.writes.size();
        path.HoldTimerTimer();
        if (wire.writes.size() != before) {
            EXPECT_EQ(Last(), poll);
            pollTicks.push_back(t);
        }
        if (!ui.checks.empty()) {
            lostAt = t;
        }
    }
    // Poll after 1 s, repeats 2 s and 4 s after it, lost 5 s after it.
    EXPECT_EQ(pollTicks, (std::vector<int>{50, 150, 250}));
    EXPECT_EQ(lostAt, 300);
    EXPECT_EQ(ui.checks, std::vector<CheckMode>{CheckMode::LinkLost});
    EXPECT_FALSE(flags.HoldTimerOn);
}

// An answer after every 50 ticks gives exactly one poll per second and never loses the link.
TEST_F(SendPathTest, AnsweredPollsKeepLinkAlive) {
    GoOnline();
    for (int second = 0; second < 20; ++second) {
        Ticks(50);
        flags.AckReady = true; // status frame arrived
    }
    EXPECT_EQ(wire.writes.size(), 20u);
    EXPECT_TRUE(ui.checks.empty());
}

// While the first frame is unanswered, B stays queued and no poll is sent. The link is still
// declared lost.
TEST_F(SendPathTest, UnansweredFrameWithQueueDoesNotRepeatPoll) {
    GoOnline();
    path.SendDatatoMCU(sel, A, 1);
    path.SendDatatoMCU(sel, B, 2);
    Ticks(300);
    EXPECT_EQ(wire.writes.size(), 1u);
    EXPECT_EQ(ui.checks, std::vector<CheckMode>{CheckMode::LinkLost});
    EXPECT_EQ(path.Queue().Size(), 1) << "queued entries stay";
}

// While a recall is pending no poll goes out, and the link is lost at tick 51 * 50 = 2550.
TEST_F(SendPathTest, PendingTimesOutAfterAbout51Seconds) {
    GoOnline();
    path.SendDatatoMCU(sel, PresetRecallA, 0);
    int lostAt = 0;
    for (int t = 1; t <= 3000 && lostAt == 0; ++t) {
        path.HoldTimerTimer();
        if (!ui.checks.empty()) {
            lostAt = t;
        }
    }
    EXPECT_EQ(lostAt, 51 * 50);
    EXPECT_EQ(ui.checks, std::vector<CheckMode>{CheckMode::LinkLost});
    EXPECT_EQ(wire.writes.size(), 1u) << "no polls while pending";
}

// At 499 entries the queue is full. A new address replaces the newest entry (498 is replaced by
// 1000, then by 1001), and a repeat of that address merges, so the last entry is 1001 with value
// 9.
TEST(ChangeQueueTest, OverflowReplacesNewest) {
    ChangeQueue q;
    for (int i = 0; i < 499; ++i) {
        q.Add(i, i);
    }
    EXPECT_EQ(q.Size(), 499);
    q.Add(1000, 7);
    q.Add(1001, 8);
    EXPECT_EQ(q.Size(), 499);
    q.Add(1001, 9); // merges with the newest
    EXPECT_EQ(q.Size(), 499);
    std::vector<QueuedChange> out;
    while (auto e = q.Take()) {
        out.push_back(*e);
    }
    ASSERT_EQ(out.size(), 499u);
    EXPECT_EQ(out[497].Addr, 497);
    EXPECT_EQ(out[498].Addr, 1001);
    EXPECT_EQ(out[498].Value, 9);
}

// 300 adds and takes over three rounds push the ring past its end. The order must stay first-in
// first-out, and Take on an empty queue yields nothing.
TEST(ChangeQueueTest, WrapsAroundTheRing) {
    ChangeQueue q;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 300; ++i) {
            q.Add(i, round);
        }
        for (int i = 0; i < 300; ++i) {
            auto e = q.Take();
            ASSERT_TRUE(e);
            EXPECT_EQ(e->Addr, i);
            EXPECT_EQ(e->Value, round);
        }
        EXPECT_FALSE(q.Take());
    }
}

} // namespace
} // namespace dq5
