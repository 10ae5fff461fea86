// The reader thread and device state against a fake HID device.
#include "fakes.h"
#include "flashwell/core/hotplug.h"
#include "flashwell/core/usbhid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace flashwell {
namespace {

using namespace std::chrono_literals;

// Polls the condition every millisecond for up to two seconds and returns false on timeout, so a
// missing report fails the assertion instead of hanging the test.
template <typename Pred> bool WaitFor(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class UsbHidTest : public ::testing::Test {
protected:
    // The handler runs on the reader thread, so each report is copied under the mutex, and the
    // test thread reads the list only through ReceivedCount or with the same lock held.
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
    // Declared after the backend, mutex and list its handler uses, so by language rule it is
    // constructed after them and destroyed before them.
    CUSBHid hid;
};

TEST_F(UsbHidTest, ReaderHandsOnEachReportWithReportIdZero) {
    auto* device = backend.Plug();
    ASSERT_TRUE(hid.OpenHid(0x1984, 0x0419));
    EXPECT_TRUE(hid.IsOpen());
    EXPECT_TRUE(device->nonBlocking);
    hid.StartReadThread();
    device->Push(test::Ack());
    device->Push(test::TextReply("KX_HID+V1+"));
    ASSERT_TRUE(WaitFor([&] { return ReceivedCount() == 2; }));
    std::lock_guard lock(mutex);
    // Each delivered report is 65 bytes: byte 0 is report ID 0 and the device's bytes start at
    // index 1, which is why the acknowledgement shows 0xEE and the text reply shows 'K' there.
    EXPECT_EQ(received[0].size(), 65u);
    EXPECT_EQ(received[0][0], 0);
    EXPECT_EQ(received[0][1], 0xEE);
    EXPECT_EQ(received[1][1], 'K');

    const std::uint8_t report[65] = {0, 'X'};
    hid.WriteReport(report, sizeof(report));
    EXPECT_EQ(device->WriteCount(), 1u);
}

TEST_F(UsbHidTest, StopHidSuspendsTheReaderUntilRestart) {
    backend.Plug();
    ASSERT_TRUE(hid.OpenHid(0x1984, 0x0419));
    hid.StartReadThread();
    hid.StopHid();
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_TRUE(hid.HasReadThread());

    // Re-insertion opens the device again (the old handle is closed), but
    // reading waits for a restart.
    auto* again = backend.Plug();
    // The first Plug's handle is closed by this reopen. EnableRead alone does not resume delivery,
    // and the 30 ms pause gives the reader time to pass on the pushed acknowledgement if it were
    // reading.
    ASSERT_TRUE(hid.OpenHid(0x1984, 0x0419));
    hid.EnableRead();
    again->Push(test::Ack());
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ReceivedCount(), 0u);
    EXPECT_FALSE(hid.IsReading());
}

TEST_F(UsbHidTest, NoDeviceMeansNothingOpensAndNoReader) {
    EXPECT_FALSE(hid.ListHidDevices());
    EXPECT_FALSE(hid.OpenHid(0x1984, 0x0419));
    EXPECT_FALSE(hid.IsOpen());
    hid.EnableRead(); // without a reader: nothing happens
    EXPECT_FALSE(hid.HasReadThread());
    backend.Plug();
    EXPECT_TRUE(hid.ListHidDevices());
    // With the backend's initialisation failing, listing fails even though a device is plugged.
    backend.initOk = false;
    EXPECT_FALSE(hid.ListHidDevices());
}

TEST_F(UsbHidTest, ShutdownWaitsForAReaderThatIsDelivering) {
    // The handler blocks until the "dialog" pumps, as a blocking queued call does.
    std::atomic<bool> handled{false};
    std::atomic<bool> pumped{false};
    // The handler holds the reader mid-delivery until the pump callback given to Shutdown sets
    // pumped.
    CUSBHid blocking(backend, [&](const std::uint8_t*, std::size_t) {
        while (!pumped) {
            std::this_thread::sleep_for(1ms);
        }
        handled = true;
    });
    auto* device = backend.Plug();
    ASSERT_TRUE(blocking.OpenHid(0x1984, 0x0419));
    blocking.StartReadThread();
    device->Push(test::Ack());
    // The pause lets the reader pick up the acknowledgement and enter the handler before Shutdown
    // starts; handled being true afterwards means Shutdown returned only after that delivery
    // finished.
    std::this_thread::sleep_for(20ms);
    blocking.Shutdown([&] { pumped = true; });
    EXPECT_TRUE(handled);
}

TEST(PresenceTracker, ReportsArrivalAndRemovalEdgesOnly) {
    test::FakeHidBackend backend;
    // Poll yields an event only when presence changes, and nullopt while it stays the same.
    CPresenceTracker tracker(backend, false);
    EXPECT_EQ(tracker.Poll(), std::nullopt);
    backend.present = true;
    EXPECT_EQ(tracker.Poll(), HotplugEvent::Arrival);
    EXPECT_EQ(tracker.Poll(), std::nullopt);
    backend.present = false;
    EXPECT_EQ(tracker.Poll(), HotplugEvent::Removal);
    EXPECT_EQ(tracker.Poll(), std::nullopt);
}

} // namespace
} // namespace flashwell
