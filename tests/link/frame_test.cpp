// Tests of frames, packets and HID reports against worked byte examples.
#include "sonavel/link/frame.h"
#include "sonavel/link/sender.h"
#include "tests/link/recording_transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace dq5 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies a frame or span into a vector so gtest can compare it with the expected bytes and print
// both.
Bytes ToBytes(std::span<const std::uint8_t> s) {
    return Bytes(s.begin(), s.end());
}

struct ShortCase {
    int mode;
    int addr;
    int value;
    Bytes expected;
};

class ShortFrameTest : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortFrameTest, BytesAndChecksum) {
    const auto& c = GetParam();
    const ShortFrame f = BuildShortFrame(c.mode, c.addr, c.value);
    EXPECT_EQ(ToBytes(f), c.expected);
    EXPECT_TRUE(ChecksumOk(f));
}

// Layout read from the cases: 0xF5 0xC0, a length byte counting from the mode byte to the checksum
// (6 here), the mode byte, the address high byte first, the value low byte first, then the
// checksum, the low byte of the sum of every byte except 0xC0 and the length. For WriteMode, 0, 0:
// 0xF5 + 0xB7 = 0x1AC, giving 0xAC.
INSTANTIATE_TEST_SUITE_P(
    Examples, ShortFrameTest,
    ::testing::Values(
        ShortCase{
            WriteMode, 0x0203, 0x0102, {0xF5, 0xC0, 0x06, 0xB7, 0x02, 0x03, 0x02, 0x01, 0xB4}},
        ShortCase{WriteMode, 0, 0, {0xF5, 0xC0, 0x06, 0xB7, 0x00, 0x00, 0x00, 0x00, 0xAC}},
        ShortCase{WriteMode, 7682, 3, {0xF5, 0xC0, 0x06, 0xB7, 0x1E, 0x02, 0x03, 0x00, 0xCF}},
        // identity request and status poll
        ShortCase{ReadMode, 7702, 0, {0xF5, 0xC0, 0x06, 0xB0, 0x1E, 0x16, 0x00, 0x00, 0xD9}},
        ShortCase{ReadMode, 7696, 48, {0xF5, 0xC0, 0x06, 0xB0, 0x1E, 0x10, 0x30, 0x00, 0x03}},
        // values travel as unsigned 16 bits
        ShortCase{WriteMode, 0x0105, -1, {0xF5, 0xC0, 0x06, 0xB7, 0x01, 0x05, 0xFF, 0xFF, 0xB0}}));

TEST(PacketTest, EmptyPacketIsSevenBytes) {
    // With no data the length byte is 4 (mode, two address bytes, checksum) and the packet is 7
    // bytes; MakeAddr(30, 22) gives the address bytes 0x1E 0x16, the 7702 of the identity request
    // above.
    auto p = BuildPacket(ReadMode, MakeAddr(30, 22), {});
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, (Bytes{0xF5, 0xC0, 0x04, 0xB0, 0x1E, 0x16,
                         static_cast<std::uint8_t>((0xF5 + 0xB0 + 0x1E + 0x16) & 0xFF)}));
}

// Two data bytes given low byte first build exactly the short frame for value 0x1234, so a short
// frame is a packet with a 2-byte payload.
TEST(PacketTest, ShortFrameIsPacketWithTwoBytes) {
    const Bytes data{0x34, 0x12};
    auto p = BuildPacket(WriteMode, 5, data);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, ToBytes(BuildShortFrame(WriteMode, 5, 0x1234)));
}

// 251 data bytes make the length byte 255, its largest value, and the packet 255 + 3 = 258 bytes;
// one more data byte is refused.
TEST(PacketTest, SizeLimit) {
    Bytes data(251, 0xFF);
    auto p = BuildPacket(WriteMode, 7681, data);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->size(), 258u);
    EXPECT_EQ((*p)[2], 255);
    EXPECT_TRUE(ChecksumOk(*p));
    data.push_back(0);
    EXPECT_FALSE(BuildPacket(WriteMode, 7681, data));
}

// The report is report ID 0 followed by the frame, with zeros after the 9-byte frame; a 64-byte
// payload still fits, 65 does not.
TEST(HidReportTest, LayoutAndLimit) {
    const ShortFrame f = BuildShortFrame(WriteMode, 0x0203, 0x0102);
    auto r = MakeHidReport(f);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0], 0);
    EXPECT_TRUE(std::equal(f.begin(), f.end(), r->begin() + 1));
    EXPECT_TRUE(std::all_of(r->begin() + 10, r->end(), [](auto b) { return b == 0; }));
    EXPECT_TRUE(MakeHidReport(Bytes(64, 1)));
    EXPECT_FALSE(MakeHidReport(Bytes(65, 1)));
}

struct StrCase {
    int addr;
    std::string text;
    Bytes expected;
};

class StrDataTest : public ::testing::TestWithParam<StrCase> {};

TEST_P(StrDataTest, Bytes) {
    const auto& c = GetParam();
    EXPECT_EQ(StrDataBytes(c.addr, std::string_view(c.text)), c.expected);
}

// Expected name payload: the index, a zero byte, then exactly 20 name characters padded with
// spaces.
Bytes NamePacket(std::uint8_t index, std::string_view name) {
    Bytes b{index, 0};
    for (std::size_t i = 0; i < 20; ++i) {
        b.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0x20);
    }
    return b;
}

// Address 7681 pads to 20 characters, cuts longer names and writes a zero second byte even when
// the text holds only the index; 7713 and 7685 pass the text through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rules, StrDataTest,
    ::testing::Values(StrCase{7681, std::string("\x03\0Rock", 6), NamePacket(3, "Rock")},
                      StrCase{7681, std::string("\x05\0", 2) + "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                              NamePacket(5, "ABCDEFGHIJKLMNOPQRST")},
                      StrCase{7681, "\x07", NamePacket(7, "")},
                      StrCase{7713, std::string("\x03\0Pop", 5), {3, 0, 'P', 'o', 'p'}},
                      StrCase{7685, "1234", {'1', '2', '3', '4'}}));

// Each UTF-16 unit is cut to its low byte, so U+4E2D becomes 0x2D.
TEST(StrDataTest, WideCharactersKeepLowByte) {
    EXPECT_EQ(StrDataBytes(7687, std::u16string_view(u"\u4e2dA")), (Bytes{0x2D, 'A'}));
}

class SenderTest : public ::testing::Test {
protected:
    SenderTest() {
        sender.SetTransport(CommType::Hid, &hid);
        sender.SetTransport(CommType::Serial, &serial);
        sender.SetTransport(CommType::Tcp, &tcp);
        sender.SetHistory(&history);
    }
    test::RecordingTransport hid, serial, tcp;
    test::RecordingHistory history;
    FrameSender sender;
};

TEST_F(SenderTest, WritesOnlyToCurrentTransport) {
    sender.commType = CommType::Serial;
    EXPECT_EQ(sender.SendData(WriteMode, 0, 0), SendResult::Sent);
    sender.commType = CommType::Tcp;
    EXPECT_EQ(sender.SendData(WriteMode, 0x0203, 0x0102), SendResult::Sent);
    ASSERT_EQ(serial.writes.size(), 1u);
    ASSERT_EQ(tcp.writes.size(), 1u);
    EXPECT_EQ(hid.Count(), 0u);
    EXPECT_EQ(serial.writes[0], ToBytes(BuildShortFrame(WriteMode, 0, 0)));
    EXPECT_EQ(tcp.writes[0], ToBytes(BuildShortFrame(WriteMode, 0x0203, 0x0102)));
}

TEST_F(SenderTest, ClosedTransportDropsSilently) {
    sender.commType = CommType::Serial;
    serial.open = false;
    EXPECT_EQ(sender.SendData(WriteMode, 0, 0), SendResult::NotOpen);
    EXPECT_EQ(serial.Count(), 0u);
    EXPECT_TRUE(history.lines.empty());
}

// Zeros from index 10 on show that nothing from the 0x55 fill or the earlier 40-byte packet
// carries over into the shorter frame's report.
TEST_F(SenderTest, HidReportIsZeroFilledAfterLongerPacket) {
    sender.PacketBuf.fill(0x55);
    EXPECT_EQ(sender.SendPacktData(WriteMode, 7681, 40), SendResult::Sent);
    EXPECT_EQ(sender.SendData(WriteMode, 0, 0), SendResult::Sent);
    ASSERT_EQ(hid.reports.size(), 2u);
    const auto& r = hid.reports[1];
    ASSERT_EQ(r.size(), 65u);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 10), ToBytes(BuildShortFrame(WriteMode, 0, 0)));
    EXPECT_TRUE(std::all_of(r.begin() + 10, r.end(), [](auto b) { return b == 0; }));
}

// The written report's length follows the transport's report length, 33 here, not a fixed 65.
TEST_F(SenderTest, HidWriteLengthFollowsDevice) {
    hid.reportLength = 33;
    sender.SendData(WriteMode, 0, 0);
    ASSERT_EQ(hid.reports.size(), 1u);
    EXPECT_EQ(hid.reports[0].size(), 33u);
}

// A HID write failure returns WriteError and logs one history line with the message and the error
// code in hex, 0x1f written as "1f".
TEST_F(SenderTest, HidFailureGoesToHistory) {
    hid.next = WriteStatus{false, 0x1f, "A device attached to the system is not functioning."};
    EXPECT_EQ(sender.SendData(WriteMode, 0, 0), SendResult::WriteError);
    ASSERT_EQ(history.lines.size(), 1u);
    EXPECT_EQ(history.lines[0],
              "WRITE ERROR: A device attached to the system is not functioning. (1f)");
}

TEST_F(SenderTest, SerialFailureIsSwallowed) {
    sender.commType = CommType::Serial;
    serial.next = WriteStatus{false, 5, "I/O error"};
    EXPECT_EQ(sender.SendData(WriteMode, 0, 0), SendResult::WriteError);
    EXPECT_TRUE(history.lines.empty());
}

// Over HID a packet must fit the 64 bytes after the report ID, so 57 data bytes (57 + 7 = 64) go
// and 58 do not; over TCP the 255 length byte caps data at 251, and a negative length is refused.
TEST_F(SenderTest, OversizedPacketsAreRefused) {
    EXPECT_EQ(sender.SendPacktData(WriteMode, 7681, 58), SendResult::TooLong); // HID: one report
    EXPECT_EQ(sender.SendPacktData(WriteMode, 7681, 57), SendResult::Sent);
    sender.commType = CommType::Tcp;
    EXPECT_EQ(sender.SendPacktData(WriteMode, 7681, 252), SendResult::TooLong);
    EXPECT_EQ(sender.SendPacktData(WriteMode, 7681, -1), SendResult::TooLong);
    EXPECT_EQ(sender.SendPacktData(WriteMode, 7681, 251), SendResult::Sent);
    EXPECT_EQ(hid.Count() + tcp.Count(), 2u);
}

TEST_F(SenderTest, SendStrDataNamePacket) {
    sender.commType = CommType::Serial;
    std::u16string name{char16_t(2), char16_t(0)};
    name += u"Ballad";
    sender.SendStrData(7681, std::u16string_view(name));
    ASSERT_EQ(serial.writes.size(), 1u);
    const auto& w = serial.writes[0];
    // 29 bytes are the 7-byte envelope plus the 22-byte name payload; the length byte is 29 - 3 =
    // 26, and the payload starts after the six header bytes.
    ASSERT_EQ(w.size(), 29u);
    EXPECT_EQ(w[2], 26);
    EXPECT_EQ(Bytes(w.begin() + 6, w.end() - 1), NamePacket(2, "Ballad"));
    EXPECT_TRUE(ChecksumOk(w));
}

TEST(TraceTest, Lines) {
    const Bytes r{0, 0xF5, 0xC0};
    EXPECT_EQ(TraceWriteLine(r), "W 00  f5 c0 ****lEen:3");
    EXPECT_EQ(TraceReadLine(0, Bytes{0xEE, 0xBB}), "R 00  ee bb L:02 ");
}

} // namespace
} // namespace dq5
