// The simulated processor's own frame and update-reply encoding.
#include "tools/dq5sim/wire.h"

#include <algorithm>
#include <cstring>

namespace dq5::sim::wire {

namespace {

// One row of the table DecodeUpdate walks. Name is matched against the start of the report, Kind
// is copied into UpdateRequest for the log, and Packet marks the two commands whose name is
// followed by four 16-bit parameters.
struct NamedCommand {
    UpdateCommand Command;
    std::string_view Name;
    std::string_view Kind;
    bool Packet;
};

// No name is a prefix of another, so the first match is the only one.
constexpr NamedCommand Commands[] = {
    {UpdateCommand::ReadCoreVersions, "KX_HID_READ_CORE_VERSIONS", "read_core_versions", false},
    {UpdateCommand::Start, "KX_HID_UPDATE_START", "start", false},
    {UpdateCommand::Reset, "KX_HID_UPDATE_RESET", "reset", false},
    {UpdateCommand::JumpApp, "KX_HID_UPDATE_JUMPAPP", "jump_app", false},
    {UpdateCommand::SendData, "KX_HID_UPDATE_SEND_DATA", "send_data", true},
    {UpdateCommand::CheckData, "KX_HID_UPDATE_CHECK_DATA", "check_data", true},
    {UpdateCommand::End, "KX_HID_UPDATE_END", "end", false},
};

// Little-endian: the byte at `at` is the low half, so bytes 00 04 give 0x0400, which is 1024.
int Le16At(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}

} // namespace

std::uint8_t FrameSum(std::span<const std::uint8_t> withoutChecksum) {
    // Bytes 1 and 2 (the second head and the length) are left out. Example: F5 C0 05 B7 02 03 01
    // sums to F5 + B7 + 02 + 03 + 01 = 0x1B2, so the checksum is B2.
    unsigned sum = withoutChecksum.empty() ? 0U : withoutChecksum[0];
    for (std::size_t i = 3; i < withoutChecksum.size(); ++i) {
        sum += withoutChecksum[i];
    }
    return static_cast<std::uint8_t>(sum & 0xFFU);
}

std::vector<std::uint8_t> EncodeFrame(std::uint8_t mode, int module, int slot,
                                      std::span<const std::uint8_t> data) {
    // 251 data bytes plus four give 255, the largest value the length byte can hold. An empty
    // vector tells the caller that no frame was built.
    if (data.size() > MaxFrameData) {
        return {};
    }
    std::vector<std::uint8_t> f{Head1,
                                Head2,
                                static_cast<std::uint8_t>(data.size() + 4),
                                mode,
                                static_cast<std::uint8_t>(module),
                                static_cast<std::uint8_t>(slot)};
    f.insert(f.end(), data.begin(), data.end());
    // The checksum covers the six header bytes and the data already in f, so it must be pushed
    // last.
    f.push_back(FrameSum(f));
    return f;
}

bool FrameValid(std::span<const std::uint8_t> frame) {
    // The size test comes first, so the reads of bytes 0 to 2 and of back() stay in range. The
    // length byte counts the bytes from mode through the checksum, so adding the three leading
    // bytes must give the frame size.
    return frame.size() >= FrameOverhead && frame[0] == Head1 && frame[1] == Head2 &&
           static_cast<std::size_t>(frame[2]) + 3 == frame.size() &&
           FrameSum(frame.first(frame.size() - 1)) == frame.back();
}

std::vector<std::uint8_t> EncodeAck(std::uint8_t code, bool hid) {
    // Sized once, not grown from a two-byte list: GCC 12 at -O3 warns (wrongly) that
    // growing the list reads past its end (-Warray-bounds).
    std::vector<std::uint8_t> a(hid ? ReportSize : 2, 0);
    a[0] = AckFirst;
    a[1] = code;
    return a;
}

std::optional<UpdateRequest> DecodeUpdate(std::span<const std::uint8_t> report) {
    for (const NamedCommand& c : Commands) {
        if (report.size() < c.Name.size() ||
            std::memcmp(report.data(), c.Name.data(), c.Name.size()) != 0) {
            continue;
        }
        UpdateRequest r{c.Command, c.Kind};
        if (c.Packet) {
            const std::size_t at = c.Name.size();
            // A packet command needs eight more bytes. With fewer, Short is set and the parameters
            // stay zero instead of being read past the report's end.
            if (report.size() < at + 8) {
                r.Short = true;
                return r;
            }
            r.Total = Le16At(report, at);
            r.Index = Le16At(report, at + 2);
            r.Size = Le16At(report, at + 4);
            r.Sum = Le16At(report, at + 6);
        }
        return r;
    }
    return std::nullopt;
}

int PacketSum(std::span<const std::uint8_t> packet) {
    unsigned sum = 0;
    for (std::uint8_t b : packet) {
        sum += b;
    }
    // For example, 1024 bytes of 0xFF sum to 0x3FC00, which is kept as 0xFC00.
    return static_cast<int>(sum & 0xFFFFU);
}

std::vector<std::uint8_t> EncodeTextReply(std::string_view text) {
    std::vector<std::uint8_t> r(ReportSize, 0);
    // Text longer than 64 bytes is cut. Text of exactly 64 bytes leaves no terminating zero.
    std::copy_n(text.begin(), std::min(text.size(), ReportSize), r.begin());
    return r;
}

} // namespace dq5::sim::wire
