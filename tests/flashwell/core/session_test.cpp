// The update session against a fake processor: success only when the end
// command is acknowledged, the send schedule, and the outcome of lost devices.
#include "flashwell/core/tick_schedule.h"
#include "flashwell/core/update_session.h"
#include "tests/flashwell/fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
