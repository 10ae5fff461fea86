#pragma once

// Update protocol: command payloads, image packets and reply meanings.

#include "platform/hid_devices.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace flashwell {

inline constexpr unsigned short kVendorId = dq5::Dq5VendorId;
inline constexpr unsigned short kProductId = dq5::Dq5ProductId;
inline constexpr std::size_t kReportSize = 65; // report id 0 + 64 payload bytes
inline constexpr std::size_t kPayloadMax = 64;
inline constexpr std::size_t kPacketSize = 1024;
inline constexpr std::size_t kPartsPerPacket = kPacketSize / kPayloadMax;
inline constexpr std::size_t kMaxImageSize = 0xA00000; // 10 MiB

// Internal tags of queued reports; the tag itself is never sent.
enum CommandCode : int {
    kCmdData = 192,
    kCmdReadCoreVersions = 193,
    kCmdUpdateStart = 194,
    kCmdUpdateReset = 195,
    kCmdUpdateJumpApp = 196,
    kCmdSendData = 197,
    kCmdCheckData = 198,
    kCmdUpdateEnd = 199,
};

// The ASCII command name of a code, empty for data reports and unknown codes.
std::string_view CommandName(int code);

// Link state shared by the reader, the workers and the dialog.
extern std::atomic<bool> g_bConnected;
extern std::atomic<std::uint16_t> g_nTotalPackets;
extern std::atomic<std::uint16_t> g_nPacketIndex;
extern std::atomic<std::uint16_t> g_nPacketSize;
extern std::atomic<std::uint16_t> g_nPacketSum;
extern std::atomic<std::uint16_t> g_nCurrentPos;
extern std::atomic<std::uint32_t> g_nImageSize;

// The last text reply; written by the reader before it tells the dialog.
std::string ReplyText();
void SetReplyText(std::string text);

// Clears the connection, the packet counters and the image size.
void ResetLinkState();

struct PacketParams {
    std::uint16_t total = 0;
    std::uint16_t index = 0;
    std::uint16_t size = 0;
    std::uint16_t sum = 0;
};

// The four parameters, each low byte first.
std::array<std::uint8_t, 8> EncodePacketParams(const PacketParams& params);

// Packets of an image: full 1024-byte packets plus one padded packet for a remainder.
std::size_t PacketCount(std::size_t imageSize);

// Sum of the real bytes of packet `index` modulo 65536 (padding adds nothing).
std::uint16_t PacketSum(std::span<const std::uint8_t> image, std::size_t index);

// The 64 bytes of data report `part` of packet `index`, zero beyond the image end.
std::array<std::uint8_t, kPayloadMax> DataReportBytes(std::span<const std::uint8_t> image,
                                                      std::size_t index, std::size_t part);

enum class ReplyKind { Text, Ack, Resend, Error };

// Meaning of an input report as handed on by the reader (byte 0 = report id).
ReplyKind ClassifyReply(const std::uint8_t* report, std::size_t length);

// The reply text of a text report: bytes 1 to 64, up to the first zero.
std::string ReplyTextOf(const std::uint8_t* report, std::size_t length);

// The kernel version inside a reply: the text between its first and last '+'.
std::string KernelVersionText(std::string_view reply);

} // namespace flashwell
