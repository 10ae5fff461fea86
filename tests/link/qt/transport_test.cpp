#include "platform/hid_monitor.h"
#include "sonavel/link/qt/serial_transport.h"
#include "sonavel/link/qt/tcp_transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace dq5 {
namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "transport_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv);
    }
}

bool Wait(const std::function<bool()>& ready, int ms = 3000) {
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return ready();
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> b) {
    std::vector<std::uint8_t> v;
    for (int x : b) {
        v.push_back(static_cast<std::uint8_t>(x));
    }
    return v;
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
    EXPECT_EQ(DeviceName({"p", 0x1984, 0x0419, "DQ5", "", "", 0, 0}), "DQ5Device VID=1984 PID=0419");
    EXPECT_EQ(DeviceName({"p", 0x1984, 0x0A, "X", "42", "", 0, 0}),
              "XDevice VID=1984 PID=000a (自定义HID描述符=42)");
    EXPECT_EQ(WideToUtf8(L"\u8bbe\u5907"), "设备");
}

TEST(TcpTransportTest, FramesWrittenWhileConnectingArriveOnceConnected) {
    EnsureApp();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TcpTransport tcp;
    QSignalSpy chunks(&tcp, &TcpTransport::ChunkReceived);
    EXPECT_FALSE(tcp.IsOpen());
    EXPECT_FALSE(tcp.WriteBytes(Bytes({1})).Ok); // never connected: dropped

    tcp.Connect("127.0.0.1", server.serverPort());
    EXPECT_TRUE(tcp.IsOpen());
    EXPECT_TRUE(tcp.WriteBytes(Bytes({0xF5, 0xC0, 0x06})).Ok);
    ASSERT_TRUE(Wait([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(Wait([&] { return peer->bytesAvailable() >= 3; }));
    EXPECT_EQ(peer->readAll(), QByteArray("\xF5\xC0\x06", 3));

    peer->write(QByteArray("\xEE\xBB", 2));
    ASSERT_TRUE(Wait([&] { return chunks.count() > 0; }));
    EXPECT_EQ(chunks.front().front().toByteArray(), QByteArray("\xEE\xBB", 2));

    tcp.Close();
    EXPECT_FALSE(tcp.IsOpen());
    EXPECT_FALSE(tcp.WriteBytes(Bytes({1})).Ok);
}

TEST(TcpTransportTest, RefusedConnectionStaysQuiet) {
    EnsureApp();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    TcpTransport tcp;
    tcp.Connect("127.0.0.1", port);
    EXPECT_TRUE(Wait([&] { return !tcp.IsOpen(); }));
}

class PtyPair {
public:
    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            slave = ::ptsname(master);
            termios t{};
            ::tcgetattr(master, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(master, TCSANOW, &t);
        }
    }
    ~PtyPair() {
        if (master >= 0) {
            ::close(master);
        }
    }
    int master = -1;
    std::string slave;
};

TEST(SerialTransportTest, RawBytesBothWays) {
    EnsureApp();
    PtyPair pty;
    ASSERT_FALSE(pty.slave.empty());
    SerialTransport serial;
    QSignalSpy data(&serial, &SerialTransport::DataReceived);
    EXPECT_FALSE(serial.WriteBytes(Bytes({1})).Ok); // closed: dropped
    ASSERT_TRUE(serial.Open(QString::fromStdString(pty.slave)));
    const auto frame = Bytes({0xF5, 0xC0, 0x06, 0xB7, 0x00, 0x00, 0x0A, 0x0D, 0x00});
    EXPECT_TRUE(serial.WriteBytes(frame).Ok);
    std::vector<std::uint8_t> got(frame.size());
    std::size_t have = 0;
    ASSERT_TRUE(Wait([&] {
        const auto n = ::read(pty.master, got.data() + have, got.size() - have);
        have += n > 0 ? static_cast<std::size_t>(n) : 0;
        return have == got.size();
    }));
    EXPECT_EQ(got, frame); // no character conversion (0x0A, 0x0D, 0x00 pass)

    ASSERT_EQ(::write(pty.master, "\xEE\xBB", 2), 2);
    ASSERT_TRUE(Wait([&] { return data.count() > 0; }));
    EXPECT_EQ(data.front().front().toByteArray(), QByteArray("\xEE\xBB", 2));

    EXPECT_FALSE(serial.Open("/dev/dq5-no-such-port"));
    EXPECT_FALSE(serial.IsOpen());
}

TEST(SerialTransportTest, PortListAddsGivenDevicesOnce) {
    EnsureApp();
    const QStringList list = SerialTransport::PortList({"/dev/pts/77", "/dev/pts/77"});
    EXPECT_EQ(list.count("/dev/pts/77"), 1);
    EXPECT_EQ(list.back(), "/dev/pts/77");
}

} // namespace
} // namespace dq5
