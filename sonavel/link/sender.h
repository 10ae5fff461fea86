#pragma once
// Writes frames and packets to the transport that CommType names.

#include "sonavel/link/frame.h"
#include "sonavel/link/transport.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dq5 {

enum class SendResult : std::uint8_t {
    Sent,       // handed to the transport
    NotOpen,    // transport missing or closed: dropped silently
    WriteError, // transport refused it (HID: logged to the history)
    TooLong,    // packet does not fit byte 2 or one HID report
};

class FrameSender {
public:
    FrameSender() = default;

    void SetTransport(CommType type, Transport* transport);
    Transport* TransportFor(CommType type) const;
    void SetHistory(HistorySink* history) { history_ = history; }

    SendResult SendData(int WRMode, ModuleAddr ControlModule, int HighLowByte);
    // Packet from the first DataSize bytes of PacketBuf.
    SendResult SendPacktData(int WRMode, ModuleAddr ControlModule, int DataSize);
    SendResult SendStrData(ModuleAddr ControlModule, std::u16string_view iStr);
    SendResult SendStrData(ModuleAddr ControlModule, std::string_view iStr);

    // Raw frame bytes to the current transport.
    SendResult Write(std::span<const std::uint8_t> frame);

    void AddToHistory(std::string_view line);

    CommType commType = CommType::Hid;
    std::array<std::uint8_t, PacketBufSize> PacketBuf{};
    HidReport hidReport{};

private:
    SendResult SendStrBytes(ModuleAddr addr, const std::vector<std::uint8_t>& bytes);

    std::array<Transport*, 3> transports_{};
    HistorySink* history_ = nullptr;
};

} // namespace dq5
