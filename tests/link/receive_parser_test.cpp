// Tests of the receive parser on serial, TCP and HID input.
#include "sonavel/link/receive_parser.h"
#include "tests/link/feed_unit.h"
#include "tests/link/recording_link_events.h"
#include "tests/link/recording_transport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dq5 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Unwraps BuildPacket's result with no check, so every call here must pass an address and data
// that BuildPacket accepts.
Bytes Packet(int mode, int addr, const Bytes& data) {
    return *BuildPacket(mode, addr, data);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// One RecordingTransport serves all three CommTypes, so anything the parser sends back lands in
// wire.writes or wire.reports whatever the link type. parser is declared last because members are
// built in declaration order and it takes references to the members above it.
class ParserTest : public ::testing::Test {
protected:
    ParserTest() {
        for (auto t : {CommType::Hid, CommType::Serial, CommType::Tcp}) {
            sender.SetTransport(t, &wire);
        }
        sender.SetHistory(&history);
    }
    // commType is set first because TCP input is dropped when another transport is current (see
    // TcpDroppedWhenAnotherTransportIsCurrent), and replies go out through the current transport.
    void Feed(CommType t, const Bytes& unit) {
        sender.commType = t;
        test::FeedUnit(parser, t, unit);
    }

    ParameterStore store;
    test::RecordingTransport wire;
    test::RecordingHistory history;
    test::RecordingLinkEvents ui;
    FrameSender sender;
    LinkFlags flags;
    ProcessorData pd;
    ReceiveParser parser{store, pd, sender, flags, ui};
};

// Layout, as the tests below use it: F5 C0 head; length 06 counts the six bytes after it; mode B7;
// module 00; slot 05; value 34 12 with the low byte first (0x1234); then a check byte. Flipping
// the check byte makes the checksum fail.
const Bytes kValueFrame{0xF5, 0xC0, 0x06, 0xB7, 0x00, 0x05, 0x34, 0x12, 0xF7};

// The noise bytes 00 11 before the head are skipped in the same call, and RxState returns to 0
// once the frame is complete.
TEST_F(ParserTest, SerialSkipsNoiseInOneEvent) {
    parser.ComPortRxChar(Concat({{0x00, 0x11}, kValueFrame}));
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0x1234);
    EXPECT_EQ(flags.StepState, StepState::DataIn);
    EXPECT_EQ(parser.RxState, 0);
}

// The value stays 0 until the last byte arrives, so nothing is stored from a partial frame.
TEST_F(ParserTest, SerialOneBytePerEvent) {
    const Bytes all = Concat({{0x00, 0x11}, kValueFrame});
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0) << i;
        parser.ComPortRxChar(Bytes{all[i]});
    }
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0x1234);
}

// EE 99 is not an acknowledgement. EE followed by BB in a separate call is, so a pending EE is
// kept across calls.
TEST_F(ParserTest, SerialAcknowledgements) {
    parser.ComPortRxChar(Bytes{0xEE, 0x99});
    EXPECT_FALSE(flags.AckReady);
    EXPECT_EQ(parser.RxState, 0);
    parser.ComPortRxChar(Bytes{0xEE});
    parser.ComPortRxChar(Bytes{0xBB});
    EXPECT_TRUE(flags.AckReady);
    EXPECT_TRUE(flags.DeviceAnswered);
    EXPECT_EQ(flags.StepState, StepState::Answered);
}

// EE AA also sets AckReady, and the frame after it in the same buffer is still parsed.
TEST_F(ParserTest, SerialTwoUnitsInOneEvent) {
    parser.ComPortRxChar(Concat({{0xEE, 0xAA}, kValueFrame}));
    EXPECT_TRUE(flags.AckReady);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0x1234);
}

// The four headers fail on the second byte, on the mode, on length 3 and on length 0. Each one
// resets the state and empties RxBuf, so the good frame that follows still parses.
TEST_F(ParserTest, SerialBadHeadersAreDropped) {
    struct Case {
        Bytes header;
    };
    // wrong second byte, wrong mode, length too small for a frame
    for (const auto& c : {Case{{0xF5, 0xC1, 0x06, 0xB7}}, Case{{0xF5, 0xC0, 0x06, 0xB1}},
                          Case{{0xF5, 0xC0, 0x03, 0xB7}}, Case{{0xF5, 0xC0, 0x00, 0xB0}}}) {
        parser.ComPortRxChar(c.header);
        EXPECT_EQ(parser.RxState, 0);
        EXPECT_TRUE(parser.RxBuf.empty());
    }
    parser.ComPortRxChar(kValueFrame);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0x1234);
}

// On serial a checksum failure only sets FrameError and shows no message; on HID a message is
// shown (see HidChecksumFailureShowsMessage).
TEST_F(ParserTest, SerialChecksumFailureIsSilent) {
    Bytes bad = kValueFrame;
    bad.back() ^= 1;
    parser.ComPortRxChar(bad);
    EXPECT_TRUE(flags.FrameError);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0);
}

// Mode B0 is accepted over HID, while serial input drops a header with mode B1. Value bytes 01 00
// store 1 at module 30 (0x1E), slot 3.
TEST_F(ParserTest, HidModeByteNotChecked) {
    Feed(CommType::Hid, {0xF5, 0xC0, 0x06, 0xB0, 0x1E, 0x03, 0x01, 0x00, 0xC7});
    EXPECT_EQ(store.DeviceValue(MakeAddr(30, 3)), 1);
    EXPECT_EQ(flags.StepState, StepState::DataIn);
}

// When the second argument is false, the frame inside the report is not applied.
TEST_F(ParserTest, HidIgnoresOtherDevices) {
    parser.HidCtlDeviceData(test::HidReportOf(kValueFrame), false);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0);
}

TEST_F(ParserTest, HidChecksumFailureShowsMessage) {
    Bytes bad = kValueFrame;
    bad.back() ^= 1;
    Feed(CommType::Hid, bad);
    EXPECT_TRUE(flags.FrameError);
    EXPECT_EQ(ui.messages, std::vector<MessageId>{MessageId::BadChecksum});
}

TEST_F(ParserTest, ShortUnits) {
    // declared length beyond the report / the unit
    Bytes tooLong(64, 0);
    tooLong[0] = 0xF5;
    tooLong[2] = 70;
    parser.HidCtlDeviceData(tooLong);
    EXPECT_TRUE(flags.FrameError);
    flags.FrameError = false;
    parser.ParseFrame(CommType::Tcp, Bytes{0xF5, 0xC0, 0x06, 0xB7, 0x00, 0x05, 0x34, 0x12});
    EXPECT_TRUE(flags.FrameError);
    flags.FrameError = false;
    // Length 2 fits inside this 5-byte unit but is below the four bytes that follow the length in
    // every frame, so it is still an error. Each of the three cases shows one message.
    parser.HidCtlDeviceData(Bytes{0xF5, 0xC0, 0x02, 0xB7, 0xAC});
    EXPECT_TRUE(flags.FrameError);
    EXPECT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0], MessageId::ShortUnit);
}

TEST_F(ParserTest, HidReadErrorGoesToHistory) {
    // The code appears after the text in lowercase hex without a prefix: 0x48f becomes "(48f)".
    parser.HidCtlDeviceDataError("The device is not connected.", 0x48f);
    EXPECT_EQ(history.lines,
              std::vector<std::string>{"READ ERROR: The device is not connected. (48f)"});
}

// 25 two-byte values with the low byte first, value i being 0x0100 + i + 1. The length byte is 50
// data bytes + 4 = 54, the values fill slots 50 to 74, and slot 75 stays 0.
TEST_F(ParserTest, BlockOf25Values) {
    Bytes data;
    for (int i = 0; i < 25; ++i) {
        data.push_back(static_cast<std::uint8_t>(i + 1));
        data.push_back(0x01);
    }
    const Bytes frame = Packet(WriteMode, MakeAddr(2, 50), data);
    ASSERT_EQ(frame[2], 54);
    Feed(CommType::Hid, frame);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(store.DeviceValue(MakeAddr(2, 50 + i)), 0x100 + i + 1);
    }
    EXPECT_EQ(store.DeviceValue(MakeAddr(2, 75)), 0);
}

// Four values starting at slot 163 store only slots 163 and 164. Values 3 and 4 do not spill into
// module 5.
TEST_F(ParserTest, BlockStopsAtLastSlot) {
    const Bytes frame = Packet(WriteMode, MakeAddr(4, 163), Bytes{1, 0, 2, 0, 3, 0, 4, 0});
    Feed(CommType::Serial, frame);
    EXPECT_EQ(store.DeviceValue(MakeAddr(4, 163)), 1);
    EXPECT_EQ(store.DeviceValue(MakeAddr(4, 164)), 2);
    EXPECT_EQ(store.DeviceValue(MakeAddr(5, 0)), 0);
}

struct NameCase {
    int slot;
    Bytes payload;
    std::string expected;
};

class NameTest : public ParserTest, public ::testing::WithParamInterface<NameCase> {};

// A read-mode frame at module 30 slot 0 fills PresetNamesA and slot 32 fills PresetNamesB, always
// at flags.PresetIndex (7); index 6 must stay empty. In the cases below the name is cut to 20
// characters, 0x1D and 0x80 become '?', 0x1E and 0x7F are kept, and an empty payload gives "".
TEST_P(NameTest, StoresUnderRequestedIndex) {
    const auto& c = GetParam();
    flags.PresetIndex = 7;
    Feed(CommType::Tcp, Packet(ReadMode, MakeAddr(30, c.slot), c.payload));
    const auto& names = c.slot == 0 ? pd.PresetNamesA : pd.PresetNamesB;
    EXPECT_EQ(names[7], c.expected);
    EXPECT_EQ(names[6], "");
}

Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameTest,
    ::testing::Values(NameCase{0, Text("Karaoke Hall"), "Karaoke Hall"},
                      NameCase{32, Text("ABCDEFGHIJKLMNOPQRSTUVWXY"), "ABCDEFGHIJKLMNOPQRST"},
                      NameCase{0, Bytes{'A', 0x1D, 'B', 0x80, 0x7F, 0x1E}, "A?B?\x7F\x1E"},
                      NameCase{32, Bytes{}, ""}));

// Module 30 slot 5 holds the panel password and slot 7 the system password. Storing them adds
// nothing to the history.
TEST_F(ParserTest, Passwords) {
    Feed(CommType::Serial, Packet(WriteMode, MakeAddr(30, 5), Text("1234")));
    Feed(CommType::Serial, Packet(WriteMode, MakeAddr(30, 7), Text("888888")));
    EXPECT_EQ(pd.PanelPassword, "1234");
    EXPECT_EQ(pd.SysPassword, "888888");
    EXPECT_TRUE(history.lines.empty());
}

// The identity at module 30 slot 22 starts with "QOR-DQ5", so the whole payload is sent back to
// 7703. 7703 is 30 * 256 + 23, the same encoding the trace test shows for 7685 as 1E 05. Over TCP
// the reply is a raw write, and no check window is opened.
TEST_F(ParserTest, IdentityIsEchoed) {
    sender.commType = CommType::Tcp;
    const Bytes payload = Concat({Text("QOR-DQ5"), {0x01, 0x02, 0xFF}});
    parser.ClientSocket1Read(Packet(WriteMode, MakeAddr(30, 22), payload));
    ASSERT_EQ(wire.writes.size(), 1u);
    EXPECT_EQ(wire.writes[0], Packet(WriteMode, 7703, payload));
    EXPECT_TRUE(ui.checks.empty());
}

TEST_F(ParserTest, IdentityEchoOverHid) {
    Feed(CommType::Hid, Packet(WriteMode, MakeAddr(30, 22), Text("QOR-DQ5")));
    ASSERT_EQ(wire.reports.size(), 1u);
    const Bytes expected = Packet(WriteMode, 7703, Text("QOR-DQ5"));
    // In the HID report the packet starts at the second byte.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), wire.reports[0].begin() + 1));
}

// Both a different model and the shorter "QOR" end the link with GiveUp. Each one shows a notice
// once, so the count is 2, and neither is echoed.
TEST_F(ParserTest, WrongModelEndsLink) {
    for (const auto& model : {Text("QOR-DQ4"), Text("QOR")}) {
        ui.checks.clear();
        Feed(CommType::Serial, Packet(WriteMode, MakeAddr(30, 22), model));
        EXPECT_EQ(ui.checks, std::vector<CheckMode>{CheckMode::GiveUp});
    }
    EXPECT_EQ(ui.notices, 2);
    EXPECT_TRUE(wire.writes.empty());
}

// The first four data bytes become two uppercase hex digits each (0A BC 00 FF gives "0ABC00FF"),
// and the fifth byte is ignored. With only two bytes the label is left untouched.
TEST_F(ParserTest, DeviceNumber) {
    Feed(CommType::Serial,
         Packet(WriteMode, MakeAddr(30, 64), Bytes{0x0A, 0xBC, 0x00, 0xFF, 0x11}));
    EXPECT_EQ(ui.deviceId, "0ABC00FF");
    ui.deviceId = "kept";
    Feed(CommType::Serial, Packet(WriteMode, MakeAddr(30, 64), Bytes{0x0A, 0xBC}));
    EXPECT_EQ(ui.deviceId, "kept");
}

// The store is cleared for each case. Slots 3 and 47 of module 30 are stored; slots 11, 16, 48 and
// 50 are not. A module 31 frame leaves module 30 slot 3 empty.
TEST_F(ParserTest, SystemValuesAndIgnoredSlots) {
    struct Case {
        int module;
        int slot;
        bool stored;
    };
    for (const auto& c :
         {Case{30, 3, true}, Case{30, 47, true}, Case{30, 11, false}, Case{30, 16, false},
          Case{30, 48, false}, Case{31, 3, false}, Case{30, 50, false}}) {
        store.Clear();
        Feed(CommType::Serial, Packet(WriteMode, MakeAddr(c.module, c.slot), Bytes{0x34, 0x12}));
        EXPECT_EQ(store.DeviceValue(MakeAddr(30, c.slot)), c.stored ? 0x1234 : 0)
            << c.module << "/" << c.slot;
    }
}

// The payload starts at frame byte 6, after F5, C0, length, mode, module and slot, so payload[10]
// is frame byte 16. A payload of 10 bytes or fewer carries no pitch.
Bytes StatusFrame(int pitch, std::size_t payloadSize = 12) {
    Bytes payload(payloadSize, 0);
    if (payloadSize > 10) {
        payload[10] = static_cast<std::uint8_t>(pitch); // frame byte 16
    }
    return Packet(WriteMode, MakeAddr(48, 0), payload);
}

// A status frame counts as an answer. Pitch 9 is stored at module 0 slot 3, but the second
// identical frame raises no second ApplyPitchValue call.
TEST_F(ParserTest, StatusFrameUpdatesPitchOnce) {
    Feed(CommType::Hid, StatusFrame(9));
    EXPECT_TRUE(flags.AckReady);
    EXPECT_TRUE(flags.DeviceAnswered);
    EXPECT_EQ(flags.StepState, StepState::Answered);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 3)), 9);
    flags.AckReady = false;
    Feed(CommType::Hid, StatusFrame(9));
    EXPECT_TRUE(flags.AckReady);
    EXPECT_EQ(ui.pitch, std::vector<int>{9});
}

// A 4-byte status payload still sets AckReady, but it keeps the stored pitch 5 and makes no pitch
// call.
TEST_F(ParserTest, ShortStatusFrameStillAnswers) {
    store.SetDeviceValue(MakeAddr(0, 3), 5);
    Feed(CommType::Tcp, StatusFrame(0, 4));
    EXPECT_TRUE(flags.AckReady);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 3)), 5);
    EXPECT_TRUE(ui.pitch.empty());
}

// EE 99 is not an acknowledgement; the noise 42 00 is skipped before EE CC, which is one, and
// nothing stays buffered.
TEST_F(ParserTest, TcpAcknowledgementsAndNoise) {
    Feed(CommType::Tcp, {0xEE, 0x99});
    EXPECT_FALSE(flags.AckReady);
    Feed(CommType::Tcp, {0x42, 0x00, 0xEE, 0xCC});
    EXPECT_TRUE(flags.AckReady);
    EXPECT_TRUE(parser.TcpPending().empty());
}

TEST_F(ParserTest, TcpDroppedWhenAnotherTransportIsCurrent) {
    sender.commType = CommType::Serial;
    parser.ClientSocket1Read(Bytes{0xEE, 0xBB});
    EXPECT_FALSE(flags.AckReady);
}

// Units cut at every possible place, two units in one chunk.
TEST_F(ParserTest, TcpStreamAcrossChunks) {
    // The stream is 9 + 2 + 10 = 21 bytes, and cut runs from 0 to 21, so the first or the second
    // chunk is empty at the ends. The store, the flags and the readers are reset each round so
    // that nothing carries over from the previous cut.
    const Bytes second = Packet(WriteMode, MakeAddr(1, 2), Bytes{0x78, 0x56});
    const Bytes stream = Concat({kValueFrame, {0xEE, 0xBB}, second});
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        store.Clear();
        flags = LinkFlags{};
        parser.ResetReaders();
        Feed(CommType::Tcp, Bytes(stream.begin(), stream.begin() + static_cast<long>(cut)));
        Feed(CommType::Tcp, Bytes(stream.begin() + static_cast<long>(cut), stream.end()));
        EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0x1234) << cut;
        EXPECT_EQ(store.DeviceValue(MakeAddr(1, 2)), 0x5678) << cut;
        EXPECT_TRUE(flags.AckReady) << cut;
        EXPECT_FALSE(flags.FrameError) << cut;
        EXPECT_TRUE(parser.TcpPending().empty()) << cut;
    }
}

// The unit with length 2 sets FrameError, yet the parser resyncs and the frame right after it is
// stored.
TEST_F(ParserTest, TcpTooShortLengthCountsAsFaultyFrame) {
    Feed(CommType::Tcp, Concat({{0xF5, 0xC0, 0x02}, kValueFrame}));
    EXPECT_TRUE(flags.FrameError);
    EXPECT_EQ(store.DeviceValue(MakeAddr(0, 5)), 0x1234);
}

// ResetReaders drops the partial serial frame (RxState back to 0) as well as the buffered TCP
// bytes.
TEST_F(ParserTest, ResetDropsPartialUnits) {
    parser.ComPortRxChar(Bytes(kValueFrame.begin(), kValueFrame.begin() + 5));
    Feed(CommType::Tcp, Bytes(kValueFrame.begin(), kValueFrame.begin() + 5));
    parser.ResetReaders();
    EXPECT_EQ(parser.RxState, 0);
    EXPECT_TRUE(parser.TcpPending().empty());
}

// The trace line is lowercase hex separated by spaces. The password data of a module 30 slot 5
// frame shows as "**", so the hex of "12" must not appear.
TEST(TraceTest, PasswordDataIsMasked) {
    const Bytes frame = *BuildPacket(WriteMode, 7685, Text("1234"));
    const std::string line = TraceReadLine(0, frame);
    EXPECT_EQ(line.find("31 32"), std::string::npos);
    EXPECT_NE(line.find("f5 c0 08 b7 1e 05 ** "), std::string::npos) << line;
}

} // namespace
} // namespace dq5
