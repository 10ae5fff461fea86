// Report bytes, image packets and reply meanings.
#include "tests/flashwell/fakes.h"
#include "flashwell/core/command.h"
#include "flashwell/core/protocol.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

namespace flashwell {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// Tests set shared link globals such as g_bConnected and g_nImageSize, so ResetLinkState runs
// before and after each one. Every report the command writes goes to the recording writer.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLinkState();
        command.SetDevice(&writer);
    }
    void TearDown() override { ResetLinkState(); }

    void LoadImage(std::vector<std::uint8_t> image) {
        // Keeps g_nImageSize equal to the length of the image handed to the command.
        g_nImageSize = static_cast<std::uint32_t>(image.size());
        command.SetImage(std::make_shared<const ImageBytes>(std::move(image)));
    }
    // Pops the queue from the front, so reports come out in the order they were queued.
    std::vector<CSendData> Drain() {
        std::vector<CSendData> out;
        while (auto head = command.Queue().GetFirst()) {
            out.push_back(*head);
            command.Queue().RemoveFirst();
        }
        return out;
    }

    test::RecordingWriter writer;
    CCommand command;
};

TEST_F(ProtocolTest, SendCommandOfPacket2Of5IsTheDocumentedReport) {
    auto data = command.BuildPacketCommand(kCmdSendData, {5, 2, 1024, 0x1234});
    ASSERT_TRUE(data);
    data->m_nPacket = 2;
    command.Queue().Add(*data);
    ASSERT_EQ(command.SendTick(), 2);
    ASSERT_EQ(writer.writes.size(), 1u);

    // The expected report is 65 bytes. Byte 0 is zero and the 23-character name starts at byte 1.
    // From byte 24 come four little-endian 16-bit values: packet count 5, index 2, size 1024 (00
    // 04) and sum 0x1234 (34 12).
    std::vector<std::uint8_t> expected(65, 0);
    const auto name = Bytes("KX_HID_UPDATE_SEND_DATA");
    std::copy(name.begin(), name.end(), expected.begin() + 1);
    const std::uint8_t params[] = {0x05, 0x00, 0x02, 0x00, 0x00, 0x04, 0x34, 0x12};
    std::copy(std::begin(params), std::end(params), expected.begin() + 24);
    EXPECT_EQ(writer.writes[0], expected);
}

TEST_F(ProtocolTest, EveryCommandHasItsNameAndLength) {
    struct Case {
        int code;
        std::string_view name;
        int length;
    };
    // Name-only commands have the name's length, for example 19 for KX_HID_UPDATE_START. The two
    // packet commands add 8 bytes of parameters.
    const Case cases[] = {
        {kCmdReadCoreVersions, "KX_HID_READ_CORE_VERSIONS", 25},
        {kCmdUpdateStart, "KX_HID_UPDATE_START", 19},
        {kCmdUpdateReset, "KX_HID_UPDATE_RESET", 19},
        {kCmdUpdateJumpApp, "KX_HID_UPDATE_JUMPAPP", 21},
        {kCmdSendData, "KX_HID_UPDATE_SEND_DATA", 31},
        {kCmdCheckData, "KX_HID_UPDATE_CHECK_DATA", 32},
        {kCmdUpdateEnd, "KX_HID_UPDATE_END", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool packet = c.code == kCmdSendData || c.code == kCmdCheckData;
        const auto data = packet ? command.BuildPacketCommand(c.code, {1, 0, 1024, 0})
                                 : command.BuildCommand(c.code);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->m_nLength, c.length);
        EXPECT_EQ(data->m_nCommand, c.code);
        EXPECT_EQ(
            std::string_view(reinterpret_cast<const char*>(data->m_pData.data()), c.name.size()),
            c.name);
    }
    // Plain data has no name, and a closed device gives no command at all.
    EXPECT_FALSE(command.BuildCommand(kCmdData)) << "data has no name";
    writer.open = false;
    EXPECT_FALSE(command.BuildCommand(kCmdUpdateStart)) << "device not open";
}

TEST_F(ProtocolTest, ImageOf2048BytesIs37Reports) {
    std::vector<std::uint8_t> image(2048);
    std::iota(image.begin(), image.end(), 0);
    LoadImage(image);
    g_bConnected = true;
    ASSERT_TRUE(command.QueueImage(0));
    const auto reports = Drain();
    // 2048 bytes make two 1024-byte packets. Each packet is a send command, 16 data reports of 64
    // bytes and a check command, so 18 reports. One end command follows: 2 × 18 + 1 = 37.
    ASSERT_EQ(reports.size(), 37u);
    EXPECT_EQ(g_nTotalPackets, 2);

    for (int packet = 0; packet < 2; ++packet) {
        const std::size_t base = static_cast<std::size_t>(packet) * 18;
        const std::uint16_t sum = PacketSum(image, static_cast<std::size_t>(packet));
        const auto params = EncodePacketParams({2, static_cast<std::uint16_t>(packet), 1024, sum});
        for (std::size_t at : {base, base + 17}) {
            EXPECT_EQ(reports[at].m_nCommand, at == base ? kCmdSendData : kCmdCheckData);
            // The parameters follow the name, so they start 8 bytes before the end of the
            // command's length.
            const int nameLength = reports[at].m_nLength - 8;
            EXPECT_TRUE(
                std::equal(params.begin(), params.end(), reports[at].m_pData.begin() + nameLength));
            EXPECT_EQ(reports[at].m_nPacket, packet);
        }
        for (std::size_t part = 0; part < 16; ++part) {
            const auto& data = reports[base + 1 + part];
            EXPECT_EQ(data.m_nCommand, kCmdData);
            EXPECT_EQ(data.m_nLength, 64);
            EXPECT_TRUE(std::equal(data.m_pData.begin(), data.m_pData.end(),
                                   image.begin() + static_cast<long>(packet * 1024 + part * 64)));
        }
    }
    EXPECT_EQ(reports[36].m_nCommand, kCmdUpdateEnd);
    // The end command carries the index of the last packet.
    EXPECT_EQ(reports[36].m_nPacket, 1);
}

TEST_F(ProtocolTest, LastPacketIsPaddedAndSummedOverItsRealBytes) {
    std::vector<std::uint8_t> image(1500, 0x01);
    LoadImage(image);
    g_bConnected = true;
    ASSERT_TRUE(command.QueueImage(0));
    const auto reports = Drain();
    ASSERT_EQ(reports.size(), 37u);
    // The second packet holds 1500 - 1024 = 476 bytes of 0x01, so its sum is 476. Offset 23 is the
    // send command's name length, where its parameters begin.
    const auto second = EncodePacketParams({2, 1, 1024, 476});
    EXPECT_TRUE(std::equal(second.begin(), second.end(), reports[18].m_pData.begin() + 23));
    int real = 0;
    int zero = 0;
    for (std::size_t i = 19; i < 35; ++i) {
        ASSERT_EQ(reports[i].m_nLength, 64);
        for (auto b : reports[i].m_pData) {
            (b == 0x01 ? real : zero) += 1;
        }
    }
    EXPECT_EQ(real, 476);
    // Reports 19..34 are the second packet's 16 data parts, 1024 bytes in all: 476 real and 548
    // zero padding.
    EXPECT_EQ(zero, 548);
}

TEST_F(ProtocolTest, EmptyImageQueuesOnlyTheEndCommand) {
    LoadImage({});
    g_bConnected = true;
    ASSERT_TRUE(command.QueueImage(0));
    const auto reports = Drain();
    // An empty image has no packets, so only the end command is queued.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].m_nCommand, kCmdUpdateEnd);
}

TEST_F(ProtocolTest, NothingIsQueuedWhileNotConnected) {
    LoadImage(std::vector<std::uint8_t>(100, 1));
    // The reset leaves g_bConnected false, so queueing refuses and the queue stays empty.
    EXPECT_FALSE(command.QueueImage(0));
    EXPECT_EQ(command.Queue().GetCount(), 0u);
}

TEST(PacketSum, AllFFPacketSumsTo0xFC00) {
    const std::vector<std::uint8_t> image(1024, 0xFF);
    // 1024 × 0xFF = 0x3FC00, which is kept to 16 bits as 0xFC00. PacketCount rounds up to whole
    // 1024-byte packets.
    EXPECT_EQ(PacketSum(image, 0), 0xFC00);
    EXPECT_EQ(PacketCount(0), 0u);
    EXPECT_EQ(PacketCount(1024), 1u);
    EXPECT_EQ(PacketCount(1025), 2u);
}

TEST(Reply, KindsByTheirFirstBytes) {
    struct Case {
        std::array<std::uint8_t, 64> report;
        ReplyKind kind;
    };
    // The five characters KX_HI alone, two other leading bytes and an all-zero report all classify
    // as errors.
    const Case cases[] = {
        {test::TextReply("KX_HID_CORE_VERSIONS+V1.2.0+"), ReplyKind::Text},
        {test::Ack(), ReplyKind::Ack},
        {test::Resend(), ReplyKind::Resend},
        {test::TextReply("KX_HI"), ReplyKind::Error},
        {{0xEE, 0xCC}, ReplyKind::Error},
        {{}, ReplyKind::Error},
    };
    for (const auto& c : cases) {
        const auto input = test::AsInput(c.report);
        EXPECT_EQ(ClassifyReply(input.data(), input.size()), c.kind);
    }
}

TEST(Reply, KernelVersionIsBetweenTheFirstAndLastPlus) {
    struct Case {
        std::string_view reply;
        std::string_view version;
    };
    // The version is whatever lies between the first and the last '+', with inner pluses kept.
    // With no '+' or with only one, it is empty.
    const Case cases[] = {
        {"KX_HID+V1.2+", "V1.2"}, {"KX_HID_CORE_VERSIONS+V1.2.0+", "V1.2.0"},
        {"KX_HID+A+B+", "A+B"},   {"KX_HID no plus", ""},
        {"KX_HID+one", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KernelVersionText(c.reply), c.version) << c.reply;
    }
    const auto input = test::AsInput(test::TextReply("KX_HID+V1.2+"));
    EXPECT_EQ(ReplyTextOf(input.data(), input.size()), "KX_HID+V1.2+");
}

} // namespace
} // namespace flashwell
