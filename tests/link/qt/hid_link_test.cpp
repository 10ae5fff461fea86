// The link over HID in this process: this program is linked against the
// simulated hidapi library, which reaches dq5sim through a Unix socket.

#include "sonavel/link/qt/comm_form.h"
#include "tests/link/link_fakes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace dq5::test {
namespace {

bool Wait(const std::function<bool()>& ready, int ms) {
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return ready();
}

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

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sock = dir.filePath("hid.sock");
    ::setenv("DQ5_HIDSIM_SOCKET", sock.toLocal8Bit().constData(), 1);
    QProcess sim;
    sim.start(QStringLiteral(DQ5SIM_PATH), {"--no-tcp", "--hid-socket", sock});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(10000));

    ParameterStore store;
    ProcessorData data;
    RecordingObserver obs;
    LinkLifecycle link(store, data, obs);
    TForm3 form(link);
    const std::vector<int>& checks = obs.checks;
    form.StartHidWatch(0);
    ASSERT_TRUE(form.Link().HidFound);
    ASSERT_EQ(form.Link().DevList.size(), 1u);
    EXPECT_EQ(DeviceName(form.Link().DevList[0]),
              "DQ5 (simulated)Device VID=1984 PID=0419 (自定义HID描述符=SIM0001)");
    ASSERT_TRUE(Wait([&] { return form.Link().Online(); }, 15000));
    EXPECT_EQ(obs.view.Transport.Which, TransportLabel::Kind::Usb);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 1)), 10); // a start-up value of the simulator

    // Unplug: the reader fails, writes fail, the next enumeration misses the device.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    ASSERT_TRUE(Wait([&] { return Has(form.History(), "READ ERROR: "); }, 3000))
        << form.History().join('\n').toStdString();
    form.Link().Send().PCtoMCUAckSign(StatusPoll);
    EXPECT_TRUE(Has(form.History(), "WRITE ERROR: "));
    form.HidCtlDeviceChange();
    EXPECT_TRUE(Has(form.History(), "Removal of DQ5 (simulated)Device VID=1984 PID=0419"));
    EXPECT_EQ(checks.back(), check::LinkLost);
    EXPECT_FALSE(form.Link().Online());
}

} // namespace
} // namespace dq5::test
