// The send queue: one report out per acknowledgement, repetitions, replies.
#include "tests/flashwell/fakes.h"
#include "flashwell/core/command.h"
#include "flashwell/core/workers.h"

#include <gtest/gtest.h>

namespace flashwell {
namespace {

// Each test gets a fresh writer, dialog and command, but the link state is global, so it is reset
// before and after every test. This keeps one test's connection flag or image size from leaking
// into the next.
class QueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLinkState();
        SetReplyText({});
        // The writer and dialog are attached before any command is queued, since SendTick writes
        // through the device and replies are reported through the dialog.
        command.SetDevice(&writer);
        command.SetDialog(&dialog);
    }
    void TearDown() override { ResetLinkState(); }

    void Receive(const std::array<std::uint8_t, 64>& report) {
        const auto input = test::AsInput(report);
        command.OnReceive(input.data(), input.size());
    }
    // Afterwards the queue is empty and the link counts as connected, which is the state every
    // transfer test needs before Start will queue anything.
    void Connect() {
        ASSERT_TRUE(command.QueueCommand(kCmdReadCoreVersions));
        command.SendTick();
        Receive(test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"));
    }
    void LoadPackets(std::size_t packets) {
        std::vector<std::uint8_t> image(packets * 1024);
        for (std::size_t i = 0; i < image.size(); ++i) {
            // Every byte holds its packet number plus one, so bytes 0 to 1023 are 1 and bytes 1024
            // to 2047 are 2; a data report thus shows which packet of which image it came from.
            image[i] = static_cast<std::uint8_t>(i / 1024 + 1);
        }
        g_nImageSize = static_cast<std::uint32_t>(image.size());
        command.SetImage(std::make_shared<const ImageBytes>(std::move(image)));
    }
    // Connected with `packets` loaded and the Start thread queueing; a
    // repetition request goes on to the repeat thread, as in the dialog.
    void StartTransfer(CQueueWorkers& workers, std::size_t packets) {
        Connect();
        LoadPackets(packets);
        // The handler is installed before the Start thread runs, so a repetition request that
        // arrives while it is still filling already reaches the repeat worker.
        dialog.onMessage = [&workers](unsigned message) {
            if (message == WM_HID_RESEND) {
                workers.StartOrResumeRepeat();
            }
        };
        ASSERT_TRUE(workers.StartAddSendQueue());
    }

    test::RecordingWriter writer;
    test::RecordingDialog dialog;
    CCommand command;
};

TEST_F(QueueTest, TextReplyConnectsAndEmptiesTheQueue) {
    ASSERT_TRUE(command.QueueCommand(kCmdReadCoreVersions));
    command.SendTick();
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(command.Queue().GetCount(), 1u) << "the request waits for its answer";
    Receive(test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"));
    EXPECT_TRUE(g_bConnected);
    EXPECT_EQ(command.Queue().GetCount(), 0u);
    EXPECT_EQ(ReplyText(), "KX_HID_CORE_VERSIONS+V1.2.0+");
    EXPECT_EQ(dialog.Messages(), std::vector<unsigned>{WM_HID_READY});
}

TEST_F(QueueTest, ThreePacketsGoOutOneReportPerAcknowledgement) {
    CQueueWorkers workers(command);
    ASSERT_NO_FATAL_FAILURE(StartTransfer(workers, 3));
    workers.WaitIdle();
    // Three packets of 18 reports each plus one end command give 3 × 18 + 1 = 55.
    ASSERT_EQ(command.Queue().GetCount(), 55u);

    std::vector<int> progress;
    const std::size_t before = writer.writes.size();
    for (int report = 0; report < 55; ++report) {
        if (auto position = command.SendTick()) {
            progress.push_back(*position);
        }
        // A second tick in the same round must write nothing, and the writer must grow by exactly
        // one report per acknowledgement.
        EXPECT_EQ(command.SendTick(), std::nullopt) << "waits for the acknowledgement";
        ASSERT_EQ(writer.writes.size(), before + static_cast<std::size_t>(report) + 1);
        Receive(test::Ack());
    }
    EXPECT_EQ(command.Queue().GetCount(), 0u);
    // Only some ticks return a position; the seven expected values are two for each packet and a
    // last one for packet 2.
    EXPECT_EQ(progress, (std::vector<int>{0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(g_nCurrentPos, 2);
}

TEST_F(QueueTest, RepetitionRestartsFromTheCurrentPacket) {
    CQueueWorkers workers(command);
    ASSERT_NO_FATAL_FAILURE(StartTransfer(workers, 3));
    workers.WaitIdle();
    // Packet 0 and the send command of packet 1 plus three data reports.
    for (int report = 0; report < 18 + 4; ++report) {
        command.SendTick();
        Receive(test::Ack());
    }
    // This tick sends the fourth data report of packet 1, so the current packet is still 1 when
    // the repetition request arrives.
    command.SendTick();
    EXPECT_EQ(g_nCurrentPos, 1);
    Receive(test::Resend());
    workers.WaitIdle();

    EXPECT_EQ(dialog.Messages().back(), WM_HID_RESEND);
    // The repeat thread requeues from packet 1: packets 1 and 2 at 18 reports each plus the end
    // command give 37, headed by packet 1's send command.
    ASSERT_EQ(command.Queue().GetCount(), 2u * 18 + 1);
    const auto head = command.Queue().GetFirst();
    EXPECT_EQ(head->m_nCommand, kCmdSendData);
    EXPECT_EQ(head->m_nPacket, 1);

    // A second repetition reuses the same thread.
    command.SendTick();
    Receive(test::Resend());
    workers.WaitIdle();
    // The count is the same as after the first request, so the second request replaced the queue
    // rather than adding to it.
    EXPECT_EQ(command.Queue().GetCount(), 2u * 18 + 1);
}

TEST_F(QueueTest, RepetitionSendsTheImageOfItsTransfer) {
    CQueueWorkers workers(command);
    ASSERT_NO_FATAL_FAILURE(StartTransfer(workers, 3));
    workers.WaitIdle();
    // The operator opens another file while the transfer runs.
    command.SetImage(std::make_shared<const ImageBytes>(3 * 1024, std::uint8_t{0x77}));
    command.SendTick();
    Receive(test::Resend());
    workers.WaitIdle();
    // Only the first report went out, so the repetition starts from packet 0 and covers all three
    // packets again.
    ASSERT_EQ(command.Queue().GetCount(), 3u * 18 + 1);
    while (auto head = command.Queue().GetFirst()) {
        if (head->m_nCommand == kCmdData) {
            // A byte of 0x77 here would mean the repetition read the newly set image; packet n's
            // data must begin with n + 1, as written by LoadPackets.
            ASSERT_EQ(head->m_pData[0], head->m_nPacket + 1);
        }
        command.Queue().RemoveFirst();
    }
}

TEST_F(QueueTest, AcknowledgementBeforeConnectionIsIgnored) {
    ASSERT_TRUE(command.QueueCommand(kCmdReadCoreVersions));
    command.SendTick();
    Receive(test::Ack());
    // The version request stays queued and no message goes out, since an acknowledgement counts
    // only once connected.
    EXPECT_EQ(command.Queue().GetCount(), 1u);
    EXPECT_TRUE(dialog.Messages().empty());
}

TEST_F(QueueTest, StartWhileNotConnectedStartsNothing) {
    LoadPackets(3);
    CQueueWorkers workers(command);
    EXPECT_FALSE(workers.StartAddSendQueue());
    EXPECT_FALSE(workers.m_bAddSendQueueIsRun);
    EXPECT_EQ(command.Queue().GetCount(), 0u);
}

TEST_F(QueueTest, UnexpectedReplyTellsTheDialog) {
    Connect();
    ASSERT_TRUE(command.QueueCommand(kCmdUpdateStart));
    // These two bytes match neither the acknowledgement, the repetition request nor the version
    // text.
    Receive({0x12, 0x34});
    EXPECT_EQ(dialog.Messages().back(), WM_HID_ERROR);
    // RecordingDialog has no handler installed here, so nothing reacts to the error and the start
    // command stays queued.
    EXPECT_EQ(command.Queue().GetCount(), 1u) << "the dialog's reset empties the queue";
}

TEST_F(QueueTest, AppendsFromBeforeAnEmptyingAreDropped) {
    CSendDataQueue queue;
    const auto epoch = queue.Epoch();
    EXPECT_TRUE(queue.Add(CSendData{}, epoch));
    queue.RemoveAll();
    // RemoveAll moved the queue to a new epoch, so an Add carrying the old epoch is refused and
    // the queue stays empty.
    EXPECT_FALSE(queue.Add(CSendData{}, epoch));
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST_F(QueueTest, RepetitionDuringFillingLeavesOnlyTheNewSequence) {
    // A big image: the Start thread is still filling when the processor asks
    // for a repetition. The old sequence must not continue behind the new one.
    CQueueWorkers workers(command);
    ASSERT_NO_FATAL_FAILURE(StartTransfer(workers, 4000));
    // Spinning until ten entries exist makes sure the repetition lands while the Start thread is
    // still filling 4000 packets.
    while (command.Queue().GetCount() < 10) {
        std::this_thread::yield();
    }
    command.SendTick();
    Receive(test::Resend());
    workers.WaitIdle();
    // Only the new sequence remains: 4000 × 18 + 1 = 72001 entries, starting again from packet 0,
    // since only the first report had gone out.
    EXPECT_EQ(command.Queue().GetCount(), 4000u * 18 + 1);
    std::size_t ends = 0;
    int lastPacket = 0;
    while (auto head = command.Queue().GetFirst()) {
        // Packet numbers never go back and exactly one end command is present; leftovers from the
        // old fill would break either check.
        EXPECT_GE(head->m_nPacket, lastPacket);
        lastPacket = head->m_nPacket;
        ends += head->m_nCommand == kCmdUpdateEnd ? 1 : 0;
        command.Queue().RemoveFirst();
    }
    EXPECT_EQ(ends, 1u);
}

} // namespace
} // namespace flashwell
