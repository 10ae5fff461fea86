// The TCP and serial transports against a local listener and a pseudo-terminal.
#include "sonavel/link/qt/serial_transport.h"
#include "sonavel/link/qt/tcp_transport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace dq5 {
namespace {

// Creates the one QCoreApplication that every test in the process shares; later calls find the
// instance and skip creation. argc and argv are static because QCoreApplication keeps referring to
// them for as long as it lives.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "transport_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv);
    }
}

// QTest::qWaitFor keeps processing Qt events while it polls ready, so sockets make progress; the
// result is false if ready is still false after ms milliseconds (3 s by default).
bool Wait(const std::function<bool()>& ready, int ms = 3000) {
    return QTest::qWaitFor(ready, ms);
}

// Keeps only the low 8 bits of each int, so callers can write byte literals such as 0xF5 without
// casts.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> b) {
    std::vector<std::uint8_t> v;
    for (int x : b) {
        v.push_back(static_cast<std::uint8_t>(x));
    }
    return v;
}

// Port 0 lets the OS pick a free local port. The write right after Connect must succeed and its
// bytes must reach the peer once the server accepts the connection.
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
    // The three bytes may arrive in more than one read, so the wait runs until all of them are
    // buffered.
    ASSERT_TRUE(Wait([&] { return peer->bytesAvailable() >= 3; }));
    EXPECT_EQ(peer->readAll(), QByteArray("\xF5\xC0\x06", 3));

    peer->write(QByteArray("\xEE\xBB", 2));
    ASSERT_TRUE(Wait([&] { return chunks.count() > 0; }));
    // chunks.front() is the argument list of the first ChunkReceived emission, and its front() is
    // the first argument.
    EXPECT_EQ(chunks.front().front().toByteArray(), QByteArray("\xEE\xBB", 2));

    tcp.Close();
    EXPECT_FALSE(tcp.IsOpen());
    EXPECT_FALSE(tcp.WriteBytes(Bytes({1})).Ok);
}

// Listening and then closing yields a local port with no listener, so the connect is refused;
// IsOpen must turn false within the wait.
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

// Opens a non-blocking pseudo-terminal master in raw mode. slave receives the path of the other
// end, and it stays empty if posix_openpt, grantpt or unlockpt fails.
class PtyPair {
public:
    PtyPair() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            slave = ::ptsname(master);
            // cfmakeraw turns off line processing, so 0x0A, 0x0D and 0x00 pass through the master
            // side unchanged.
            termios t{};
            ::tcgetattr(master, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(master, TCSANOW, &t);
        }
    }
    // Only the master is closed here; the slave path is opened by SerialTransport.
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
    // The master is non-blocking, so read returns -1 when no bytes are waiting; a negative n adds
    // nothing, and partial reads accumulate until all nine bytes are in.
    ASSERT_TRUE(Wait([&] {
        const auto n = ::read(pty.master, got.data() + have, got.size() - have);
        have += n > 0 ? static_cast<std::size_t>(n) : 0;
        return have == got.size();
    }));
    EXPECT_EQ(got, frame); // no character conversion (0x0A, 0x0D, 0x00 pass)

    ASSERT_EQ(::write(pty.master, "\xEE\xBB", 2), 2);
    ASSERT_TRUE(Wait([&] { return data.count() > 0; }));
    EXPECT_EQ(data.front().front().toByteArray(), QByteArray("\xEE\xBB", 2));

    // This Open call fails, and the port opened on the slave before it is no longer reported open.
    EXPECT_FALSE(serial.Open("/dev/dq5-no-such-port"));
    EXPECT_FALSE(serial.IsOpen());
}

// The same path given twice appears once in the list, and it appears last.
TEST(SerialTransportTest, PortListAddsGivenDevicesOnce) {
    EnsureApp();
    const QStringList list = SerialTransport::PortList({"/dev/pts/77", "/dev/pts/77"});
    EXPECT_EQ(list.count("/dev/pts/77"), 1);
    EXPECT_EQ(list.back(), "/dev/pts/77");
}

} // namespace
} // namespace dq5
