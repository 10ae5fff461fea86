// FrameSender: frames and packets written to the transport CommType names.
#include "sonavel/link/sender.h"

#include <algorithm>
#include <cstdio>

namespace dq5 {

// Stores the transport in the cell indexed by the enum value (Hid 0, Serial 1, Tcp 2). Passing
// null makes later writes of that type return NotOpen.
void FrameSender::SetTransport(CommType type, Transport* transport) {
    transports_[static_cast<std::size_t>(type)] = transport;
}

// An index past the three cells yields null rather than reading outside the array, and Write
// treats null as NotOpen.
Transport* FrameSender::TransportFor(CommType type) const {
    const auto i = static_cast<std::size_t>(type);
    return i < transports_.size() ? transports_[i] : nullptr;
}

void FrameSender::AddToHistory(std::string_view line) {
    // With no sink set through SetHistory, history lines are dropped.
    if (history_ != nullptr) {
        history_->AddToHistory(line);
    }
}

// The transport is looked up again on every call, so changing commType redirects the next write
// without any other step.
SendResult FrameSender::Write(std::span<const std::uint8_t> frame) {
    Transport* t = TransportFor(commType);
    if (t == nullptr || !t->IsOpen()) {
        return SendResult::NotOpen;
    }
    // Serial and TCP send the frame bytes as they are; a failure only changes the result and
    // writes no history line.
    if (commType != CommType::Hid) {
        // Serial and socket failures are swallowed; the keep-alive notices a dead link.
        return t->WriteBytes(frame).Ok ? SendResult::Sent : SendResult::WriteError;
    }
    // An empty result here means the frame does not fit one HID report, which is reported as
    // TooLong.
    auto report = MakeHidReport(frame);
    if (!report) {
        return SendResult::TooLong;
    }
    // The report is kept in the member, so the span built below points into storage that outlives
    // the write call.
    hidReport = *report;
    // The device's length is clamped, so a transport reporting 0 still sends the id byte, and one
    // reporting more than HidReportSize cannot make the span run past hidReport.
    const int len = std::clamp(t->OutputReportLength(), 1, HidReportSize);
    const auto out = std::span<const std::uint8_t>(hidReport.data(), static_cast<std::size_t>(len));
    const WriteStatus st = t->WriteReport(out);
    if (!st.Ok) {
        AddToHistory(WriteErrorLine(st.Message, st.Code));
        return SendResult::WriteError;
    }
    // TraceLink is a compile-time constant, so with it false this branch is discarded and no trace
    // line is built.
    if constexpr (TraceLink) {
        AddToHistory(TraceWriteLine(out));
    }
    return SendResult::Sent;
}

SendResult FrameSender::SendData(int WRMode, ModuleAddr ControlModule, int HighLowByte) {
    const ShortFrame f = BuildShortFrame(WRMode, ControlModule, HighLowByte);
    return Write(f);
}

// The packet body is read from the first DataSize bytes of PacketBuf, so callers fill PacketBuf
// first, as SendStrBytes and SendPacketStep do. A negative or too large size is refused before the
// span is made.
SendResult FrameSender::SendPacktData(int WRMode, ModuleAddr ControlModule, int DataSize) {
    if (DataSize < 0 || DataSize > MaxDataSize) {
        return SendResult::TooLong;
    }
    auto p = BuildPacket(
        WRMode, ControlModule,
        std::span<const std::uint8_t>(PacketBuf.data(), static_cast<std::size_t>(DataSize)));
    // BuildPacket may also refuse the data; that is reported as TooLong as well.
    return p ? Write(*p) : SendResult::TooLong;
}

// Both text overloads turn the text into bytes with StrDataBytes and then take the same path
// through SendStrBytes, always in WriteMode.
SendResult FrameSender::SendStrData(ModuleAddr ControlModule, std::u16string_view iStr) {
    return SendStrBytes(ControlModule, StrDataBytes(ControlModule, iStr));
}

SendResult FrameSender::SendStrData(ModuleAddr ControlModule, std::string_view iStr) {
    return SendStrBytes(ControlModule, StrDataBytes(ControlModule, iStr));
}

// The text goes through PacketBuf, as every packet does.
SendResult FrameSender::SendStrBytes(ModuleAddr addr, const std::vector<std::uint8_t>& bytes) {
    // The size is checked before the copy, so oversized text never reaches PacketBuf.
    if (bytes.size() > static_cast<std::size_t>(MaxDataSize)) {
        return SendResult::TooLong;
    }
    // Only the first bytes.size() bytes are overwritten; older bytes after them stay in the buffer
    // but are not sent, because that size is passed on.
    std::copy(bytes.begin(), bytes.end(), PacketBuf.begin());
    return SendPacktData(WriteMode, addr, static_cast<int>(bytes.size()));
}

} // namespace dq5
