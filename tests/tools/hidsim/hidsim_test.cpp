// The simulated HID device against a tiny SOCK_SEQPACKET processor.
#include <hidapi.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class SeqpacketServer {
public:
    // Removes any socket file left at the path first, because bind fails on an existing file; bind
    // and listen results are only EXPECTed, so a failure is reported and the test goes on.
    explicit SeqpacketServer(std::string path) : m_path(std::move(path)) {
        ::unlink(m_path.c_str());
        m_listen = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The zeroed address keeps a terminator after the copy, and a path longer than sun_path
        // minus one is cut short.
        std::strncpy(addr.sun_path, m_path.c_str(), sizeof(addr.sun_path) - 1);
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        EXPECT_EQ(::listen(m_listen, 4), 0);
    }
    // Closes the client and then the listener, and unlinks the path, so code after the server's
    // scope finds no socket to connect to.
    ~SeqpacketServer() {
        CloseClient();
        ::close(m_listen);
        ::unlink(m_path.c_str());
    }
    // Blocks until the device under test connects, then keeps the descriptor for client(); returns
    // -1 on failure.
    int Accept() {
        m_client = ::accept(m_listen, nullptr, nullptr);
        return m_client;
    }
    // The -1 sentinel lets this run again from the destructor without closing twice.
    void CloseClient() {
        if (m_client >= 0) {
            ::close(m_client);
            m_client = -1;
        }
    }
    int client() const { return m_client; }

private:
    std::string m_path;
    int m_listen = -1;
    int m_client = -1;
};

// Each test gets a socket path built from the process id and exports it in DQ5_HIDSIM_SOCKET
// before hid_init, so the simulated device connects there.
class HidsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = "/tmp/hidsim_test_" + std::to_string(::getpid()) + ".sock";
        ::setenv("DQ5_HIDSIM_SOCKET", m_path.c_str(), 1);
        ASSERT_EQ(hid_init(), 0);
    }
    void TearDown() override {
        hid_exit();
        ::unsetenv("DQ5_HIDSIM_SOCKET");
    }
    std::string m_path;
};

TEST_F(HidsimTest, EnumeratesOnlyWhileTheSocketAcceptsConnections) {
    // With no listener on the path, even the match-all ids 0, 0 enumerate nothing.
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    {
        SeqpacketServer server(m_path);
        // While the server listens, matching ids give one entry whose path is "hidsim:" followed
        // by the socket path.
        hid_device_info* list = hid_enumerate(0x1984, 0x0419);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->next, nullptr);
        EXPECT_EQ(list->vendor_id, 0x1984);
        EXPECT_EQ(list->product_id, 0x0419);
        EXPECT_STREQ(list->product_string, L"DQ5 (simulated)");
        EXPECT_EQ(std::string(list->path), "hidsim:" + m_path);
        hid_free_enumeration(list);
        // A different vendor id is filtered out even though the socket accepts.
        EXPECT_EQ(hid_enumerate(0x1234, 0x0419), nullptr);
    }
    // After the server's scope ends, the socket file is gone and nothing is listed; with the
    // variable unset, nothing is listed either.
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
    ::unsetenv("DQ5_HIDSIM_SOCKET");
    EXPECT_EQ(hid_enumerate(0, 0), nullptr);
}

TEST_F(HidsimTest, WriteSendsThePayloadAfterTheReportIdAsOnePacket) {
    SeqpacketServer server(m_path);
    hid_device* dev = hid_open(0x1984, 0x0419, nullptr);
    ASSERT_NE(dev, nullptr);
    ASSERT_GE(server.Accept(), 0);

    // Byte 0 is report id 0 and bytes 1 to 64 hold the values 1 to 64.
    std::array<unsigned char, 65> report{};
    for (std::size_t i = 1; i < report.size(); ++i) {
        report[i] = static_cast<unsigned char>(i);
    }
    // hid_write counts the report id in its result (65), but only the 64 bytes after it go out.
    EXPECT_EQ(hid_write(dev, report.data(), report.size()), 65);
    std::array<unsigned char, 256> got{};
    // The buffer is larger than the packet, so recv returns the packet's own length: 64 shows the
    // id was left off.
    ASSERT_EQ(::recv(server.client(), got.data(), got.size(), 0), 64);
    EXPECT_EQ(std::memcmp(got.data(), report.data() + 1, 64), 0);

    wchar_t text[64];
    EXPECT_EQ(hid_get_product_string(dev, text, 64), 0);
    EXPECT_STREQ(text, L"DQ5 (simulated)");
    hid_close(dev);
}

TEST_F(HidsimTest, EachPacketIsOneInputReport) {
    SeqpacketServer server(m_path);
    hid_device* dev = hid_open_path(("hidsim:" + m_path).c_str());
    ASSERT_NE(dev, nullptr);
    ASSERT_GE(server.Accept(), 0);
    // In non-blocking mode a read with nothing pending returns 0 instead of waiting.
    ASSERT_EQ(hid_set_nonblocking(dev, 1), 0);

    std::array<unsigned char, 64> buffer{};
    EXPECT_EQ(hid_read(dev, buffer.data(), buffer.size()), 0) << "nothing pending";

    std::array<unsigned char, 64> first{0xEE, 0xBB};
    std::array<unsigned char, 64> second{'K', 'X', '_', 'H', 'I', 'D'};
    ASSERT_EQ(::send(server.client(), first.data(), first.size(), 0), 64);
    ASSERT_EQ(::send(server.client(), second.data(), second.size(), 0), 64);
    // Two sends queued before any read still come back as two separate 64-byte reads, in order.
    EXPECT_EQ(hid_read_timeout(dev, buffer.data(), buffer.size(), 1000), 64);
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(hid_read_timeout(dev, buffer.data(), buffer.size(), 1000), 64);
    EXPECT_EQ(buffer, second);
    hid_close(dev);
}

TEST_F(HidsimTest, ClosedPeerFailsLikeAnUnpluggedDevice) {
    SeqpacketServer server(m_path);
    hid_device* dev = hid_open(0x1984, 0x0419, nullptr);
    ASSERT_NE(dev, nullptr);
    ASSERT_GE(server.Accept(), 0);
    // The server drops the connection right after accepting, as an unplugged device would.
    server.CloseClient();

    std::array<unsigned char, 65> report{};
    // Read and write both return -1 once the peer is closed, and hid_error then holds some text
    // other than "Success".
    EXPECT_EQ(hid_read_timeout(dev, report.data(), 64, 1000), -1);
    EXPECT_EQ(hid_write(dev, report.data(), report.size()), -1);
    EXPECT_NE(std::wstring(hid_error(dev)), L"Success");
    hid_close(dev);
}

// Open fails with no listener, then with a listener for a product id other than 0x0419, and for a
// path without the hidsim prefix.
TEST_F(HidsimTest, OpenFailsWithoutAProcessorOrForOtherPaths) {
    EXPECT_EQ(hid_open(0x1984, 0x0419, nullptr), nullptr);
    SeqpacketServer server(m_path);
    EXPECT_EQ(hid_open(0x1984, 0x0001, nullptr), nullptr);
    EXPECT_EQ(hid_open_path("/dev/hidraw0"), nullptr);
}

} // namespace
