// The platform layer's device names and hot-plug monitor, on a device list it is given.
#include "platform/hid_devices.h"
#include "platform/hid_monitor.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace dq5 {
namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "platform_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv);
    }
}

TEST(HidMonitorTest, SignalsOnlyWhenTheDeviceListChanges) {
    EnsureApp();
    std::vector<HidDeviceInfo> now = {{"hid:0", Dq5VendorId, Dq5ProductId, "DQ5", "", "", 0, 0}};
    HidMonitor monitor([&] { return now; });
    QSignalSpy spy(&monitor, &HidMonitor::DevicesChanged);
    monitor.Start(0); // the list at start is known, not a change
    monitor.Check();
    EXPECT_EQ(spy.count(), 0);
    now.clear();
    monitor.Check();
    EXPECT_EQ(spy.count(), 1);
    monitor.Check();
    EXPECT_EQ(spy.count(), 1);
    now.push_back({"hid:1", Dq5VendorId, Dq5ProductId, "DQ5", "SN", "", 0, 0});
    monitor.Check();
    EXPECT_EQ(spy.count(), 2);
}

TEST(HidDevicesTest, DeviceNameShowsIdsAndSerial) {
    EXPECT_EQ(DeviceName({"p", 0x1984, 0x0419, "DQ5", "", "", 0, 0}),
              "DQ5Device VID=1984 PID=0419");
    EXPECT_EQ(DeviceName({"p", 0x1984, 0x0A, "X", "42", "", 0, 0}),
              "XDevice VID=1984 PID=000a (自定义HID描述符=42)");
    EXPECT_EQ(WideToUtf8(L"\u8bbe\u5907"), "设备");
}

} // namespace
} // namespace dq5
