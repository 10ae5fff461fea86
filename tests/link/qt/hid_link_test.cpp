// The link over HID in this process: this program is linked against the
// simulated hidapi library, which reaches dq5sim through a Unix socket.

#include "sonavel/link/qt/comm_form.h"
#include "tests/common/sim_fixture.h"
#include "tests/link/link_fakes.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace dq5::test {
namespace {

bool Has(const QStringList& lines, const char* start) {
    for (const QString& l : lines) {
        if (l.startsWith(QString::fromUtf8(start))) {
            return true;
        }
    }
    return false;
}

TEST(HidLinkTest, OnlineOverHidThenUnplugLogsErrorsAndEndsTheLink) {
    static int argc = 1;
    static char name[] = "hid_link_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    TestDir dir;
    ASSERT_TRUE(dir.Valid());
    const QString sock = dir.File("hid.sock");
    ::setenv("DQ5_HIDSIM_SOCKET", sock.toLocal8Bit().constData(), 1);
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--no-tcp", "--hid-socket", sock})) << sim.Error().toStdString();

    ParameterStore store;
    ProcessorData data;
    RecordingObserver obs;
    LinkLifecycle link(store, data, obs);
    TForm3 form(link);
    const std::vector<CheckMode>& checks = obs.checks;
    form.StartHidWatch(0);
    ASSERT_TRUE(link.HidFound());
    ASSERT_EQ(link.DevList().size(), 1u);
    EXPECT_EQ(DeviceName(link.DevList()[0]),
              "DQ5 (simulated)Device VID=1984 PID=0419 (自定义HID描述符=SIM0001)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.Online(); }, 15000));
    EXPECT_EQ(obs.view.Transport.Which, TransportLabel::Kind::Usb);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 1)), 10); // a start-up value of the simulator

    // Unplug: the reader fails, writes fail, the next enumeration misses the device.
    sim.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Has(form.History(), "READ ERROR: "); }, 3000))
        << form.History().join('\n').toStdString();
    link.Send().PCtoMCUAckSign(StatusPoll);
    EXPECT_TRUE(Has(form.History(), "WRITE ERROR: "));
    form.HidCtlDeviceChange();
    EXPECT_TRUE(Has(form.History(), "Removal of DQ5 (simulated)Device VID=1984 PID=0419"));
    EXPECT_EQ(checks.back(), CheckMode::LinkLost);
    EXPECT_FALSE(link.Online());
}

} // namespace
} // namespace dq5::test
