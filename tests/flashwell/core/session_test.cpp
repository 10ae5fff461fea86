// The update session against a fake processor: success only when the end
// command is acknowledged, the send schedule, and the outcome of lost devices.
#include "flashwell/core/tick_schedule.h"
#include "flashwell/core/update_session.h"
#include "tests/flashwell/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace flashwell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string Head(const std::vector<std::uint8_t>& report, std::size_t n) {
    return std::string(report.begin() + 1, report.begin() + 1 + static_cast<long>(n));
}

// A processor: answers the version request, acknowledges every report, and can
// ask once for a repetition at the check of one packet, then (optionally) fall
// silent.
struct Processor {
    int repeatAt = -1;
    bool silentAfterRepeat = false;
    bool silent = false;
    void Answer(test::FakeHidDevice& d, const std::vector<std::uint8_t>& report) {
        if (silent) {
            return;
        }
        if (Head(report, 25) == "KX_HID_READ_CORE_VERSIONS") {
            d.PushLocked(test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"));
        } else if (Head(report, 24) == "KX_HID_UPDATE_CHECK_DATA" && report[27] == repeatAt) {
            repeatAt = -1;
            d.PushLocked(test::Resend());
            silent = silentAfterRepeat;
        } else {
            d.PushLocked(test::Ack());
        }
    }
};

class SessionTest : public ::testing::Test {
protected:
    SessionTest()
        : hid(backend, [this](const std::uint8_t* r, std::size_t n) { command.OnReceive(r, n); }),
          session(command, hid) {
        ResetLinkState();
        command.SetDevice(&hid);
        device = backend.Plug();
        device->onWrite = [this](test::FakeHidDevice& d, const std::vector<std::uint8_t>& r) {
            processor.Answer(d, r);
        };
        session.onEvent = [this](const UpdateEvent& e) { events.push_back(e.kind); };
    }
    ~SessionTest() override {
        session.Shutdown();
        ResetLinkState();
    }
    void Connect() {
        ASSERT_TRUE(session.OpenDevice());
        session.AskVersion();
        ASSERT_EQ(session.Run([&] { return session.State() == UpdateState::Connected; }, 2s),
                  FailReason::None);
    }
    static std::shared_ptr<const ImageBytes> Image(std::size_t size) {
        auto image = std::make_shared<ImageBytes>(size);
        for (std::size_t i = 0; i < size; ++i) {
            (*image)[i] = static_cast<std::uint8_t>(i * 13 + i / 1024);
        }
        return image;
    }
    // The image as the processor keeps it: each packet's data as last sent.
    std::vector<std::uint8_t> Received(std::size_t packets) {
        std::vector<std::uint8_t> out(packets * 1024);
        std::lock_guard lock(device->mutex);
        int packet = -1;
        std::size_t part = 0;
        for (const auto& report : device->writes) {
            if (Head(report, 23) == "KX_HID_UPDATE_SEND_DATA") {
                packet = report[26];
                part = 0;
            } else if (Head(report, 6) != "KX_HID" && packet >= 0 && part < 16) {
                std::copy(report.begin() + 1, report.end(),
                          out.begin() + static_cast<long>(static_cast<std::size_t>(packet) * 1024 +
                                                          part * 64));
                ++part;
            }
        }
        return out;
    }

    test::FakeHidBackend backend;
    test::FakeHidDevice* device = nullptr;
    Processor processor;
    CCommand command;
    CUSBHid hid;
    CUpdateSession session;
    std::vector<UpdateEvent::Kind> events;
};

TEST_F(SessionTest, ARepetitionIsFollowedThroughToTheAcknowledgedEnd) {
    Connect();
    processor.repeatAt = 1;
    const auto image = Image(3000);
    session.SetImage(image);
    ASSERT_EQ(session.Start(), StartRefusal::None);
    EXPECT_EQ(session.Run([&] { return session.CompletedTransfers() > 0; }, 2s), FailReason::None);
    EXPECT_EQ(processor.repeatAt, -1) << "the repetition was asked for";
    auto expected = *image;
    expected.resize(3 * 1024, 0);
    EXPECT_EQ(Received(3), expected);
    std::lock_guard lock(device->mutex);
    EXPECT_EQ(Head(device->writes.back(), 17), "KX_HID_UPDATE_END");
    EXPECT_EQ(events,
              (std::vector{UpdateEvent::Connected, UpdateEvent::Resend, UpdateEvent::Complete}));
}

TEST_F(SessionTest, ATransferThatCannotFinishFailsInsteadOfSucceeding) {
    Connect();
    // The repetition empties the queue; the processor then says nothing more.
    processor.repeatAt = 1;
    processor.silentAfterRepeat = true;
    session.SetImage(Image(3000));
    ASSERT_EQ(session.Start(), StartRefusal::None);
    EXPECT_EQ(session.Run([&] { return session.CompletedTransfers() > 0; }, 300ms),
              FailReason::NoAnswer);
    EXPECT_EQ(session.CompletedTransfers(), 0u);
    EXPECT_FALSE(g_bConnected);
}

TEST_F(SessionTest, StartIsRefusedWithoutAnImageOrTwice) {
    Connect();
    EXPECT_EQ(session.Start(), StartRefusal::NoImage);
    session.SetImage(std::make_shared<ImageBytes>());
    EXPECT_EQ(session.Start(), StartRefusal::NoImage);
    EXPECT_EQ(command.Queue().GetCount(), 0u) << "not even the end command";
    processor.silent = true; // keep the queue as Start leaves it
    session.SetImage(Image(2048));
    ASSERT_EQ(session.Start(), StartRefusal::None);
    EXPECT_EQ(session.Start(), StartRefusal::Busy);
    session.Workers().WaitIdle();
    EXPECT_EQ(command.Queue().GetCount(), 2u * 18u + 1u);
}

TEST_F(SessionTest, UnpluggedDeviceEndsTheTransferWithinAFewSeconds) {
    Connect();
    processor.silent = true;
    session.SetImage(Image(8192));
    ASSERT_EQ(session.Start(), StartRefusal::None);
    device->Unplug();
    // Ten seconds of silence would end the run as silent: ending as lost shows the
    // removal itself was noticed, without timing anything here.
    EXPECT_EQ(session.Run([] { return false; }, 10s), FailReason::DeviceLost);
    EXPECT_EQ(events.back(), UpdateEvent::Failed);
}

TEST_F(SessionTest, AStrayRepetitionRequestDoesNotStartATransfer) {
    Connect();
    session.SetImage(Image(2048));
    device->Push(test::Resend());
    // Waits for the request itself (it shows as a Resend event), not for a while.
    ASSERT_EQ(session.Run([&] { return events.size() >= 2; }, 5s), FailReason::None);
    EXPECT_EQ(events.back(), UpdateEvent::Resend);
    session.Workers().WaitIdle();
    EXPECT_EQ(command.Queue().GetCount(), 0u);
}

// The hand-over in two steps, as two threads may interleave them: the reader
// applies the version reply (the connection flag is set, the queue emptied)
// and wakes the driver; only the driver's Process makes the session connected.
// A Start in between must wait, or the late reply ends the new transfer.
TEST_F(SessionTest, StartBetweenTheReadersHandOverAndProcessWaitsForTheReply) {
    int wakes = 0;
    session.wake = [&] { ++wakes; };
    ASSERT_TRUE(session.OpenDevice());
    session.SetImage(Image(3000));
    const auto text = test::AsInput(test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"));
    command.OnReceive(text.data(), text.size()); // the reader's step
    ASSERT_TRUE(g_bConnected);
    ASSERT_EQ(wakes, 1);
    EXPECT_EQ(session.Start(), StartRefusal::NotConnected);
    EXPECT_FALSE(session.SingleCommand(kCmdUpdateStart));
    session.Workers().WaitIdle();
    EXPECT_EQ(command.Queue().GetCount(), 0u);

    session.Process(); // the driver's step
    EXPECT_EQ(events, std::vector{UpdateEvent::Connected});
    ASSERT_EQ(session.Start(), StartRefusal::None);
    EXPECT_EQ(session.Run([&] { return session.CompletedTransfers() > 0; }, 2s), FailReason::None);
    EXPECT_EQ(events, (std::vector{UpdateEvent::Connected, UpdateEvent::Complete}));
}

// The send tick's silence watch, driven with made-up times.
TEST_F(SessionTest, TenSecondsWithoutAnyReplyEndTheTransferAsNoAnswer) {
    Connect();
    std::vector<UpdateEvent> seen;
    session.onEvent = [&](const UpdateEvent& e) { seen.push_back(e); };
    processor.silent = true;
    session.SetImage(Image(3000));
    ASSERT_EQ(session.Start(), StartRefusal::None);
    session.Workers().WaitIdle();
    const auto t0 = Clock::now();
    auto failedAt = [&](Clock::duration after) {
        session.Tick(t0 + after);
        session.Process();
        return std::count_if(seen.begin(), seen.end(),
                             [](const UpdateEvent& e) { return e.kind == UpdateEvent::Failed; });
    };
    EXPECT_EQ(failedAt(0s), 0);
    EXPECT_EQ(failedAt(9s), 0);
    // One reply (the first report's acknowledgement) starts the count again.
    const std::size_t before = command.Replies();
    device->Push(test::Ack());
    for (int i = 0; i < 5000 && command.Replies() == before; ++i) {
        std::this_thread::sleep_for(1ms); // the reader hands it over
    }
    ASSERT_EQ(command.Replies(), before + 1);
    EXPECT_EQ(failedAt(9500ms), 0);
    EXPECT_EQ(failedAt(19s), 0);
    EXPECT_EQ(failedAt(19500ms), 1);
    EXPECT_EQ(seen.back().reason, FailReason::NoAnswer);
    EXPECT_TRUE(seen.back().duringTransfer);
    EXPECT_EQ(session.State(), UpdateState::Idle);
    EXPECT_FALSE(g_bConnected);
    EXPECT_EQ(command.Queue().GetCount(), 0u);
}

TEST_F(SessionTest, NoWatchWithoutATransfer) {
    Connect();
    processor.silent = true;
    const auto t0 = Clock::now();
    session.Tick(t0);
    session.Tick(t0 + 60s);
    session.Process();
    EXPECT_EQ(events, std::vector{UpdateEvent::Connected});
    EXPECT_TRUE(session.IsConnected());
}

TEST(TickSchedule, NextTickIsDueOnTheGridAndMissedTicksAreSkipped) {
    CTickSchedule schedule;
    const auto t0 = Clock::time_point{} + 1s;
    schedule.Start(t0);
    struct Step {
        std::chrono::microseconds at; // after t0
        bool ticks;
        std::chrono::microseconds nextDue;
    };
    const Step steps[] = {
        {0us, true, 1000us},    // on time
        {900us, false, 1000us}, // early
        {1300us, true, 2000us}, // late: the next one keeps the grid
        {2000us, true, 3000us}, // on time again
        {5400us, true, 6000us}, // three missed: one tick, no burst
        {5500us, false, 6000us},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at.count());
        EXPECT_EQ(schedule.TakeTick(t0 + s.at), s.ticks);
        EXPECT_EQ(schedule.Due(), t0 + s.nextDue);
    }
    EXPECT_EQ(schedule.Skipped(), 2u);
}

TEST(QueueWorkers, ResetJoinsTheRepeatThread) {
    test::RecordingWriter writer;
    CCommand command;
    command.SetDevice(&writer);
    command.SetImage(std::make_shared<ImageBytes>(kMaxImageSize));
    g_nImageSize = kMaxImageSize;
    g_bConnected = true;
    CQueueWorkers workers(command);
    workers.StartAddSendQueue();
    workers.WaitIdle();
    command.Queue().RemoveAll();
    workers.StartOrResumeRepeat(); // a long repetition is being queued
    ResetLinkState();
    command.Queue().RemoveAll();
    workers.Reset();
    EXPECT_FALSE(workers.HasRepeatThread()) << "joined: nothing can be queued after the reset";
    EXPECT_EQ(command.Queue().GetCount(), 0u);
}

} // namespace
} // namespace flashwell
