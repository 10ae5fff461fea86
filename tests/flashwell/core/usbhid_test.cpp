// The reader thread and device state against a fake HID device.
#include "tests/flashwell/fakes.h"
#include "flashwell/core/hotplug.h"
#include "flashwell/core/usbhid.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace flashwell {
namespace {

using namespace std::chrono_literals;

// The reader thread calls the handler, so each report is copied into received under the mutex, and
// ReceivedCount takes the same lock to read the size.
class UsbHidTest : public ::testing::Test {
protected:
    UsbHidTest()
        : hid(backend, [this](const std::uint8_t* report, std::size_t length) {
              std::lock_guard lock(mutex);
              received.emplace_back(report, report + length);
          }) {}
    std::size_t ReceivedCount() {
        std::lock_guard lock(mutex);
        return received.size();
    }

    test::FakeHidBackend backend;
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> received;
    CUSBHid hid;
};

TEST_F(UsbHidTest, ReaderHandsOnEachReportWithReportIdZero) {
    auto* device = backend.Plug();
    // The ids match the one entry FakeHidBackend enumerates, and opening hands out the device that
    // Plug prepared.
    ASSERT_TRUE(hid.OpenHid(0x1984, 0x0419));
    EXPECT_TRUE(hid.IsOpen());
    EXPECT_TRUE(device->nonBlocking);
    hid.StartReadThread();
    device->Push(test::Ack());
    device->Push(test::TextReply("KX_HID+V1+"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReceivedCount() == 2; }, 2000));
    std::lock_guard lock(mutex);
    // The reader puts report id 0 in front of the 64-byte report, so 65 bytes arrive and the
    // pushed bytes start at index 1.
    EXPECT_EQ(received[0].size(), 65u);
    EXPECT_EQ(received[0][0], 0);
    EXPECT_EQ(received[0][1], 0xEE);
    EXPECT_EQ(received[1][1], 'K');

    const std::uint8_t report[65] = {0, 'X'};
    hid.WriteReport(report, sizeof(report));
    EXPECT_EQ(device->WriteCount(), 1u);
}

TEST_F(UsbHidTest, StopHidPausesTheReaderAndResumeReadReadsAgain) {
    auto* first = backend.Plug();
    ASSERT_TRUE(hid.OpenHid(0x1984, 0x0419));
    hid.StartReadThread();
    // StopHid closes the device but keeps the reader thread, only paused.
    hid.StopHid();
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_TRUE(hid.HasReadThread());
    EXPECT_FALSE(hid.IsReading());
    // A report the old device still had is not handed on while paused: the
    // paused reader does not read at all, so it is still waiting there.
    first->Push(test::Ack());

    // Re-insertion: the device opens again and reading resumes.
    auto* again = backend.Plug();
    ASSERT_TRUE(hid.OpenHid(0x1984, 0x0419));
    hid.ResumeRead();
    EXPECT_TRUE(hid.IsReading());
    again->Push(test::TextReply("KX_HID+V2+"));
    // Exactly one report arrives, and it is the text reply, which shows that the acknowledgement
    // pushed to the old device was never handed on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReceivedCount() == 1; }, 2000));
    std::lock_guard lock(mutex);
    EXPECT_EQ(received[0][1], 'K') << "only the new device's report";
}

TEST_F(UsbHidTest, AFailingReadIsReportedOnceAndWritesFailToo) {
    std::atomic<int> errors{0};
    hid.SetReadErrorHandler([&] { ++errors; });
    auto* device = backend.Plug();
    ASSERT_TRUE(hid.OpenHid(0x1984, 0x0419));
    hid.StartReadThread();
    const std::uint8_t report[65] = {0, 'X'};
    EXPECT_TRUE(hid.WriteReport(report, sizeof(report)));
    // Unplugging makes every later Read and Write of the fake return -1.
    device->Unplug();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.load() > 0; }, 2000));
    EXPECT_FALSE(hid.WriteReport(report, sizeof(report)));
    EXPECT_EQ(errors.load(), 1) << "a run of failures is reported once";
}

TEST_F(UsbHidTest, NoDeviceMeansNothingOpensAndNoReader) {
    EXPECT_FALSE(hid.ListHidDevices());
    EXPECT_FALSE(hid.OpenHid(0x1984, 0x0419));
    EXPECT_FALSE(hid.IsOpen());
    hid.EnableRead(); // without a reader: nothing happens
    EXPECT_FALSE(hid.HasReadThread());
    backend.Plug();
    EXPECT_TRUE(hid.ListHidDevices());
    // With a device present but Init failing, listing reports no device.
    backend.initOk = false;
    EXPECT_FALSE(hid.ListHidDevices());
}

TEST_F(UsbHidTest, ShutdownEndsAReaderWhoseHandlerIsBusy) {
    // A handler that takes a while (but never waits for the caller's thread):
    // shutdown joins the reader without any event pump.
    std::atomic<int> handled{0};
    std::atomic<bool> started{false};
    CUSBHid busy(backend, [&](const std::uint8_t*, std::size_t) {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ++handled;
    });
    auto* device = backend.Plug();
    ASSERT_TRUE(busy.OpenHid(0x1984, 0x0419));
    busy.StartReadThread();
    device->Push(test::Ack());
    // Waiting until the handler has started makes Shutdown meet a reader that is in the middle of
    // its 30 ms handler.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 2000));
    busy.Shutdown();
    // The one report was handled to the end before the reader was joined.
    EXPECT_EQ(handled.load(), 1);
    EXPECT_FALSE(busy.HasReadThread());
}

TEST(PresenceTracker, ReportsArrivalAndRemovalEdgesOnly) {
    test::FakeHidBackend backend;
    // The backend reports no device yet, so the first Poll yields nothing.
    CPresenceTracker tracker(backend, false);
    EXPECT_EQ(tracker.Poll(), std::nullopt);
    backend.present = true;
    // Poll reports only a change in the backend's presence, so a second Poll with no change yields
    // nothing.
    EXPECT_EQ(tracker.Poll(), HotplugEvent::Arrival);
    EXPECT_EQ(tracker.Poll(), std::nullopt);
    backend.present = false;
    EXPECT_EQ(tracker.Poll(), HotplugEvent::Removal);
    EXPECT_EQ(tracker.Poll(), std::nullopt);
}

} // namespace
} // namespace flashwell
