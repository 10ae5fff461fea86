// Update protocol: command names, packet parameters, sums and reply meanings.
#include "flashwell/core/protocol.h"

#include <algorithm>
#include <cstring>

namespace flashwell {

// Link state shared across threads; each counter is its own atomic, so a reader can see a mix of
// old and new values while ResetLinkState is zeroing them one by one.
std::atomic<bool> g_bConnected{false};
std::atomic<std::uint16_t> g_nTotalPackets{0};
std::atomic<std::uint16_t> g_nPacketIndex{0};
std::atomic<std::uint16_t> g_nPacketSize{0};
std::atomic<std::uint16_t> g_nPacketSum{0};
std::atomic<std::uint16_t> g_nCurrentPos{0};
std::atomic<std::uint32_t> g_nImageSize{0};

namespace {
// g_replyLock guards every read and write of g_strReply; ReplyText hands back a copy made under
// the lock, so a reply being written cannot tear a read.
std::mutex g_replyLock;
std::string g_strReply;
} // namespace

std::string_view CommandName(int code) {
    switch (code) {
    case kCmdReadCoreVersions:
        return "KX_HID_READ_CORE_VERSIONS";
    case kCmdUpdateStart:
        return "KX_HID_UPDATE_START";
    case kCmdUpdateReset:
        return "KX_HID_UPDATE_RESET";
    case kCmdUpdateJumpApp:
        return "KX_HID_UPDATE_JUMPAPP";
    case kCmdSendData:
        return "KX_HID_UPDATE_SEND_DATA";
    case kCmdCheckData:
        return "KX_HID_UPDATE_CHECK_DATA";
    case kCmdUpdateEnd:
        return "KX_HID_UPDATE_END";
    default:
        return {};
    }
}

std::string ReplyText() {
    std::lock_guard lock(g_replyLock);
    return g_strReply;
}

void SetReplyText(std::string text) {
    std::lock_guard lock(g_replyLock);
    g_strReply = std::move(text);
}

void ResetLinkState() {
    g_bConnected = false;
    g_nImageSize = 0;
    g_nTotalPackets = 0;
    g_nPacketIndex = 0;
    g_nPacketSize = 0;
    g_nPacketSum = 0;
    g_nCurrentPos = 0;
}

// Values go in the order total, index, size, sum, each low byte first: a total of 0x0102 becomes
// bytes 0x02, 0x01 at offsets 0 and 1.
std::array<std::uint8_t, 8> EncodePacketParams(const PacketParams& params) {
    const std::uint16_t values[4] = {params.total, params.index, params.size, params.sum};
    std::array<std::uint8_t, 8> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        out[2 * i] = static_cast<std::uint8_t>(values[i] & 0xFF);
        out[2 * i + 1] = static_cast<std::uint8_t>(values[i] >> 8);
    }
    return out;
}

std::size_t PacketCount(std::size_t imageSize) {
    // Rounds up: 2500 bytes give 2 full packets plus 1 for the 452-byte remainder, so 3; an empty
    // image gives 0.
    return imageSize / kPacketSize + (imageSize % kPacketSize != 0 ? 1 : 0);
}

// An index past the image end yields 0. The 32-bit sum cannot overflow, since a packet adds at
// most 1024 × 255; only its low 16 bits are returned.
std::uint16_t PacketSum(std::span<const std::uint8_t> image, std::size_t index) {
    const std::size_t begin = index * kPacketSize;
    if (begin >= image.size()) {
        return 0;
    }
    const std::size_t end = std::min(begin + kPacketSize, image.size());
    std::uint32_t sum = 0;
    for (std::size_t i = begin; i < end; ++i) {
        sum += image[i];
    }
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

std::array<std::uint8_t, kPayloadMax> DataReportBytes(std::span<const std::uint8_t> image,
                                                      std::size_t index, std::size_t part) {
    std::array<std::uint8_t, kPayloadMax> out{};
    // Offset of the report: for packet 2, part 3 it is 2048 + 192 = 2240. Bytes past the image end
    // stay zero from the value-initialised array.
    const std::size_t begin = index * kPacketSize + part * kPayloadMax;
    if (begin < image.size()) {
        const std::size_t count = std::min(kPayloadMax, image.size() - begin);
        std::memcpy(out.data(), image.data() + begin, count);
    }
    return out;
}

ReplyKind ClassifyReply(const std::uint8_t* report, std::size_t length) {
    // Byte 0 is the report id, so bytes 1 and 2 must exist before any meaning can be read.
    if (report == nullptr || length < 3) {
        return ReplyKind::Error;
    }
    // The text marker is tested first, so a text reply is never taken for an acknowledgement or a
    // resend request.
    if (length >= 7 && std::memcmp(report + 1, "KX_HID", 6) == 0) {
        return ReplyKind::Text;
    }
    if (report[1] == 0xEE && report[2] == 0xAA) {
        return ReplyKind::Resend;
    }
    if (report[1] == 0xEE && report[2] == 0xBB) {
        return ReplyKind::Ack;
    }
    return ReplyKind::Error;
}

std::string ReplyTextOf(const std::uint8_t* report, std::size_t length) {
    std::string text;
    // Byte 0 is skipped; reading stops at the given length, at byte 64, or at the first zero byte,
    // whichever comes first.
    for (std::size_t i = 1; i < length && i <= kPayloadMax && report[i] != 0; ++i) {
        text.push_back(static_cast<char>(report[i]));
    }
    return text;
}

std::string KernelVersionText(std::string_view reply) {
    const std::size_t first = reply.find('+');
    const std::size_t last = reply.rfind('+');
    // The reply needs two different '+' signs: "a+1.2+b" gives "1.2", while "++" gives an empty
    // string.
    if (first == std::string_view::npos || last == first) {
        return {};
    }
    return std::string(reply.substr(first + 1, last - first - 1));
}

} // namespace flashwell
