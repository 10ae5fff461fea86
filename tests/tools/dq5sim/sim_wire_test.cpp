// The simulator's own wire encoding against hand-worked byte examples, and
// against the PC side's frame builder for arbitrary frames.
#include "tools/dq5sim/wire.h"

#include "sonavel/link/frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace dq5::sim::wire {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes WithName(std::string_view name, Bytes tail) {
    Bytes r(name.begin(), name.end());
    r.insert(r.end(), tail.begin(), tail.end());
    // The name and tail are padded with zeros to one report.
    r.resize(ReportSize, 0);
    return r;
}

TEST(SimWire, FramesMatchTheWorkedExamples) {
    struct Case {
        const char* What;
        std::uint8_t Mode;
        int Module;
        int Slot;
        Bytes Data;
        Bytes Want;
    };
    // The layout is F5, C0, the data length plus 4, mode, module, slot, data, checksum. In the
    // first case the sum is F5 + B7 + 02 + 03 + 02 + 01 = 0x1B4, which keeps B4.
    const Case cases[] = {
        {"value 0x0102 to 0x0203",
         ModeWrite,
         2,
         3,
         {0x02, 0x01},
         {0xF5, 0xC0, 0x06, 0xB7, 0x02, 0x03, 0x02, 0x01, 0xB4}},
        {"value 0 to address 0",
         ModeWrite,
         0,
         0,
         {0x00, 0x00},
         {0xF5, 0xC0, 0x06, 0xB7, 0x00, 0x00, 0x00, 0x00, 0xAC}},
        // No data: seven bytes, the checksum is F5 + B0 + 1E + 18 = 0x1DB.
        {"empty read packet of 30/24",
         ModeRead,
         30,
         24,
         {},
         {0xF5, 0xC0, 0x04, 0xB0, 0x1E, 0x18, 0xDB}},
        // The sum wraps and leaves out C0 and the length byte.
        {"reply of 3/25 with FF FF",
         ModeRead,
         3,
         25,
         {0xFF, 0xFF},
         {0xF5, 0xC0, 0x06, 0xB0, 0x03, 0x19, 0xFF, 0xFF, 0xBF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const Bytes got = EncodeFrame(c.Mode, c.Module, c.Slot, c.Data);
        EXPECT_EQ(got, c.Want);
        EXPECT_TRUE(FrameValid(got));
    }
}

// Flipping bit 0 of any byte, header and length included, must invalidate the frame, and so must
// cutting off its last byte.
TEST(SimWire, DamagedFramesAreNotValid) {
    const Bytes good{0xF5, 0xC0, 0x06, 0xB7, 0x02, 0x03, 0x02, 0x01, 0xB4};
    ASSERT_TRUE(FrameValid(good));
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(FrameValid(bad)) << "byte " << i;
    }
    EXPECT_FALSE(FrameValid(Bytes(good.begin(), good.end() - 1)));
    EXPECT_TRUE(EncodeFrame(ModeWrite, 0, 0, Bytes(MaxFrameData + 1, 0)).empty());
    // Seven bytes of overhead surround the data, the same as the empty read frame.
    EXPECT_EQ(EncodeFrame(ModeWrite, 0, 0, Bytes(MaxFrameData, 0)).size(), MaxFrameData + 7);
}

TEST(SimWire, AcknowledgementsAndTextReplies) {
    EXPECT_EQ(EncodeAck(AckOk, false), (Bytes{0xEE, 0xBB}));
    EXPECT_EQ(EncodeAck(AckRepeat, false), (Bytes{0xEE, 0xAA}));
    Bytes hidAck(ReportSize, 0);
    hidAck[0] = 0xEE;
    hidAck[1] = 0xCC;
    // Over HID the same two bytes are padded with zeros to a report.
    EXPECT_EQ(EncodeAck(AckRefused, true), hidAck);

    const Bytes text = EncodeTextReply("KX_HID_CORE_VERSIONS+V1.2.0+");
    EXPECT_EQ(text, WithName("KX_HID_CORE_VERSIONS+V1.2.0+", {}));
}

TEST(SimWire, PacketCommandsCarryTheirFourParameters) {
    // The send command of packet 2 of a 5-packet image whose bytes add up to 0x1234.
    const Bytes send =
        WithName("KX_HID_UPDATE_SEND_DATA", {0x05, 0x00, 0x02, 0x00, 0x00, 0x04, 0x34, 0x12});
    const auto r = DecodeUpdate(send);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Command, UpdateCommand::SendData);
    EXPECT_FALSE(r->Short);
    EXPECT_EQ(r->Total, 5);
    EXPECT_EQ(r->Index, 2);
    EXPECT_EQ(r->Size, 1024);
    EXPECT_EQ(r->Sum, 0x1234);

    const auto check = DecodeUpdate(
        WithName("KX_HID_UPDATE_CHECK_DATA", {0x02, 0x00, 0x01, 0x00, 0x00, 0x04, 0x00, 0xFC}));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->Command, UpdateCommand::CheckData);
    EXPECT_EQ(check->Index, 1);
    EXPECT_EQ(check->Sum, 0xFC00);

    // Cut before its parameters: recognised, but marked short.
    const std::string_view name = "KX_HID_UPDATE_CHECK_DATA";
    // A name with nothing after it is still a command, so the handler can tell it lacks
    // parameters.
    const auto cut = DecodeUpdate(Bytes(name.begin(), name.end()));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->Short);
}

TEST(SimWire, EveryCommandNameIsRecognised) {
    const std::pair<const char*, UpdateCommand> names[] = {
        {"KX_HID_READ_CORE_VERSIONS", UpdateCommand::ReadCoreVersions},
        {"KX_HID_UPDATE_START", UpdateCommand::Start},
        {"KX_HID_UPDATE_RESET", UpdateCommand::Reset},
        {"KX_HID_UPDATE_JUMPAPP", UpdateCommand::JumpApp},
        {"KX_HID_UPDATE_END", UpdateCommand::End},
    };
    for (const auto& [name, command] : names) {
        const auto r = DecodeUpdate(WithName(name, {}));
        ASSERT_TRUE(r) << name;
        EXPECT_EQ(r->Command, command) << name;
    }
    // Names must match whole: an unknown suffix and a bare prefix are both rejected.
    EXPECT_FALSE(DecodeUpdate(WithName("KX_HID_UPDATE_STOP", {})));
    EXPECT_FALSE(DecodeUpdate(WithName("KX_HID_UPDATE", {})));
}

TEST(SimWire, PacketSums) {
    EXPECT_EQ(PacketSum(Bytes(1024, 0xFF)), 0xFC00); // 261120 mod 65536
    Bytes lastPacket(1024, 0);
    // Only the 476 ones count: 476 × 1.
    std::fill_n(lastPacket.begin(), 476, 0x01);
    EXPECT_EQ(PacketSum(lastPacket), 476); // padding adds nothing
    EXPECT_EQ(PacketSum({}), 0);
}

// Two encoders written apart must agree on every frame.
TEST(SimWire, AgreesWithThePcSideOnArbitraryFrames) {
    // The fixed seed keeps every run on the same 2000 frames. Modules stay below 31, slots below
    // 165 and data below 60 bytes.
    std::mt19937 rng(21);
    for (int i = 0; i < 2000; ++i) {
        const std::uint8_t mode = (rng() & 1) != 0 ? ModeRead : ModeWrite;
        const int module = static_cast<int>(rng() % 31);
        const int slot = static_cast<int>(rng() % 165);
        Bytes data(rng() % 60);
        for (auto& b : data) {
            b = static_cast<std::uint8_t>(rng());
        }
        const auto pc = BuildPacket(mode, MakeAddr(module, slot), data);
        ASSERT_TRUE(pc);
        // The bytes must be equal, and the PC side's checksum test must also accept the frame.
        ASSERT_EQ(EncodeFrame(mode, module, slot, data), *pc);
        ASSERT_TRUE(ChecksumOk(*pc));
    }
}

} // namespace
} // namespace dq5::sim::wire
