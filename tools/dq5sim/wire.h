#pragma once
// The simulated processor's own reading and writing of the bytes on the wire:
// command frames and acknowledgements, update commands and their replies.
// Written apart from the PC side on purpose, so that a fault in either shows
// up as a disagreement in the end-to-end tests.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace dq5::sim::wire {

// Command frames.
inline constexpr std::uint8_t Head1 = 0xF5;
inline constexpr std::uint8_t Head2 = 0xC0;
inline constexpr std::uint8_t ModeWrite = 0xB7;
inline constexpr std::uint8_t ModeRead = 0xB0;
inline constexpr std::uint8_t AckFirst = 0xEE;
inline constexpr std::uint8_t AckOk = 0xBB;     // accepted
inline constexpr std::uint8_t AckRepeat = 0xAA; // send it again
inline constexpr std::uint8_t AckRefused = 0xCC;
inline constexpr std::size_t FrameOverhead = 7; // F5 C0 length mode module slot checksum
inline constexpr std::size_t MaxFrameData = 251;
inline constexpr std::size_t ReportSize = 64; // a HID report without its id

// The frame checksum: byte 0 plus bytes 3 up to the checksum, modulo 256.
std::uint8_t FrameSum(std::span<const std::uint8_t> withoutChecksum);

// F5 C0 (n + 4) mode module slot data... checksum; empty when data is too long.
std::vector<std::uint8_t> EncodeFrame(std::uint8_t mode, int module, int slot,
                                      std::span<const std::uint8_t> data);

// A whole frame whose heads, length byte and checksum agree.
bool FrameValid(std::span<const std::uint8_t> frame);

// EE and the code; over HID padded with zeros to a whole report.
std::vector<std::uint8_t> EncodeAck(std::uint8_t code, bool hid);

// Update protocol.
inline constexpr std::size_t UpdatePacketSize = 1024;
inline constexpr std::size_t UpdateReportsPerPacket = UpdatePacketSize / ReportSize;
inline constexpr std::size_t MaxImageSize = 0xA00000;
inline constexpr std::string_view UpdatePrefix = "KX_HID";

enum class UpdateCommand { ReadCoreVersions, Start, Reset, JumpApp, SendData, CheckData, End };

struct UpdateRequest {
    UpdateCommand Command;
    std::string_view Kind; // for the log
    bool Short = false;    // a packet command without its four parameters
    int Total = 0;
    int Index = 0;
    int Size = 0;
    int Sum = 0;
};

// The command a report starts with and, for the packet commands, the four
// little-endian 16-bit parameters after the name; nullopt for an unknown name.
std::optional<UpdateRequest> DecodeUpdate(std::span<const std::uint8_t> report);

// The sum of a packet's bytes modulo 65536.
int PacketSum(std::span<const std::uint8_t> packet);

// A text reply: the characters, zeros to the end of the report.
std::vector<std::uint8_t> EncodeTextReply(std::string_view text);

} // namespace dq5::sim::wire
