#pragma once
// Command frames: the nine-byte value frame, the long packet, the two-byte
// acknowledgement and the 65-byte HID output report that carries them.

#include "sonavel/model/address.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dq5 {

inline constexpr std::uint8_t FrameHead1 = 0xF5;
inline constexpr std::uint8_t FrameHead2 = 0xC0;
inline constexpr std::uint8_t WriteMode = 0xB7;
inline constexpr std::uint8_t ReadMode = 0xB0;
inline constexpr std::uint8_t AckHead = 0xEE;
inline constexpr std::uint8_t AckCodeBB = 0xBB;
inline constexpr std::uint8_t AckCodeAA = 0xAA;
inline constexpr std::uint8_t AckCodeCC = 0xCC;

constexpr bool IsAckCode(std::uint8_t b) {
    return b == AckCodeBB || b == AckCodeAA || b == AckCodeCC;
}

// Byte 2 counts the bytes after it and must fit one byte.
inline constexpr int MaxDataSize = 251;
inline constexpr int PacketOverhead = 7; // head, C0, length, mode, module, slot, checksum
inline constexpr int ShortFrameSize = 9;
inline constexpr int PacketBufSize = 404;
inline constexpr int HidReportSize = 65; // report id + 64 bytes
inline constexpr int HidPayloadSize = HidReportSize - 1;
inline constexpr int MaxHidDataSize = HidPayloadSize - PacketOverhead; // 57

// Addresses whose text payload has its own layout.
inline constexpr ModuleAddr PresetNameAddrA = 7681; // 30/1
inline constexpr int PresetNamePacketSize = 22;
inline constexpr int PresetNameLength = 20;

// Sum of byte 0 and bytes 3..n-1, modulo 256: bytes 1 and 2 are left out.
// `frame` holds the frame without its checksum byte.
std::uint8_t Checksum(std::span<const std::uint8_t> frame);

// True when the last byte of `frame` is the checksum of the bytes before it.
bool ChecksumOk(std::span<const std::uint8_t> frame);

using ShortFrame = std::array<std::uint8_t, ShortFrameSize>;

// Value frame: address high byte first, value low byte first (value taken mod 65536).
ShortFrame BuildShortFrame(int mode, ModuleAddr addr, int value);

// Long packet of data.size() + 7 bytes; nullopt when data is longer than MaxDataSize.
std::optional<std::vector<std::uint8_t>> BuildPacket(int mode, ModuleAddr addr,
                                                     std::span<const std::uint8_t> data);

using HidReport = std::array<std::uint8_t, HidReportSize>;

// Report id 0, the frame from byte 1 on, zeros after it; nullopt when it does not fit.
std::optional<HidReport> MakeHidReport(std::span<const std::uint8_t> frame);

// The data bytes SendStrData sends for `text` to `addr`: for 7681 exactly 22
// bytes (index, 0, name cut at 20 and padded with spaces), otherwise one byte
// per character (its low eight bits).
std::vector<std::uint8_t> StrDataBytes(ModuleAddr addr, std::u16string_view text);
std::vector<std::uint8_t> StrDataBytes(ModuleAddr addr, std::string_view text);

} // namespace dq5
