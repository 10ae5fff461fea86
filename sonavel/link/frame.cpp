// Command frames, long packets and HID reports: building and checksums.
#include "sonavel/link/frame.h"

#include <algorithm>

namespace dq5 {

std::uint8_t Checksum(std::span<const std::uint8_t> frame) {
    // Bytes 1 and 2 are skipped; an empty frame gives 0 and a frame under four bytes sums byte 0
    // alone. For F5 C0 06 B7 1E 01 34 12 the sum is 0xF5+0xB7+0x1E+0x01+0x34+0x12 = 529, and 529
    // mod 256 gives checksum 0x11.
    unsigned sum = frame.empty() ? 0u : frame[0];
    for (std::size_t i = 3; i < frame.size(); ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

bool ChecksumOk(std::span<const std::uint8_t> frame) {
    if (frame.size() < 2) {
        return false;
    }
    // A frame under two bytes has no room for data and checksum, so it fails.
    return Checksum(frame.first(frame.size() - 1)) == frame.back();
}

namespace {
void PutHeader(std::uint8_t* out, int mode, ModuleAddr addr, int dataSize) {
    const unsigned a = static_cast<unsigned>(addr);
    out[0] = FrameHead1;
    out[1] = FrameHead2;
    // The length counts mode, two address bytes, data and checksum: a short frame gives 6, and 251
    // data bytes give 255, the largest value one byte holds.
    out[2] = static_cast<std::uint8_t>(dataSize + 4);
    out[3] = static_cast<std::uint8_t>(mode);
    out[4] = static_cast<std::uint8_t>((a >> 8) & 0xFFu);
    out[5] = static_cast<std::uint8_t>(a & 0xFFu);
}
} // namespace

ShortFrame BuildShortFrame(int mode, ModuleAddr addr, int value) {
    ShortFrame f{};
    PutHeader(f.data(), mode, addr, 2);
    // The value is taken as unsigned and only its low 16 bits are sent, low byte first: -1 becomes
    // FF FF.
    const unsigned v = static_cast<unsigned>(value);
    f[6] = static_cast<std::uint8_t>(v & 0xFFu);
    f[7] = static_cast<std::uint8_t>((v >> 8) & 0xFFu);
    f[8] = Checksum(std::span<const std::uint8_t>(f.data(), 8));
    return f;
}

std::optional<std::vector<std::uint8_t>> BuildPacket(int mode, ModuleAddr addr,
                                                     std::span<const std::uint8_t> data) {
    if (data.size() > static_cast<std::size_t>(MaxDataSize)) {
        return std::nullopt;
    }
    const int n = static_cast<int>(data.size());
    // Data bytes plus seven: six header bytes in front, the checksum at the end.
    std::vector<std::uint8_t> p(static_cast<std::size_t>(n + PacketOverhead));
    PutHeader(p.data(), mode, addr, n);
    std::copy(data.begin(), data.end(), p.begin() + 6);
    p.back() = Checksum(std::span<const std::uint8_t>(p.data(), p.size() - 1));
    return p;
}

std::optional<HidReport> MakeHidReport(std::span<const std::uint8_t> frame) {
    // Up to 64 frame bytes fit; r{} is zero-filled, so the report id and every byte after the
    // frame are 0.
    if (frame.size() > static_cast<std::size_t>(HidPayloadSize)) {
        return std::nullopt;
    }
    HidReport r{};
    std::copy(frame.begin(), frame.end(), r.begin() + 1);
    return r;
}

namespace {
template <typename Text> std::vector<std::uint8_t> StrBytes(ModuleAddr addr, Text text) {
    auto low8 = [](auto ch) {
        return static_cast<std::uint8_t>(static_cast<unsigned>(ch) & 0xFFu);
    };
    // The preset name is always 22 bytes: the first two characters, or 0 when missing, then
    // characters 2..21 over a background of spaces, so longer text is cut and empty text gives 0,
    // 0 and 20 spaces.
    if (addr == PresetNameAddrA) {
        std::vector<std::uint8_t> out(PresetNamePacketSize, 0x20);
        out[0] = text.size() > 0 ? low8(text[0]) : 0;
        out[1] = text.size() > 1 ? low8(text[1]) : 0;
        for (std::size_t i = 2; i < out.size(); ++i) {
            if (i < text.size()) {
                out[i] = low8(text[i]);
            }
        }
        return out;
    }
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (auto ch : text) {
        out.push_back(low8(ch));
    }
    return out;
}
} // namespace

std::vector<std::uint8_t> StrDataBytes(ModuleAddr addr, std::u16string_view text) {
    return StrBytes(addr, text);
}

std::vector<std::uint8_t> StrDataBytes(ModuleAddr addr, std::string_view text) {
    return StrBytes(addr, text);
}

} // namespace dq5
