#pragma once
// What the send path needs from a transport and from the diagnostic history.
// The Qt layer implements these for the HID device, the serial port and TCP.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dq5 {

enum class CommType : std::uint8_t { Hid = 0, Serial = 1, Tcp = 2 };

// Diagnostic HID tracing of every report written and read.
inline constexpr bool TraceLink = false;

struct WriteStatus {
    bool Ok = true;
    std::uint32_t Code = 0; // system error code when !Ok
    std::string Message;    // its system message text
};

class Transport {
public:
    virtual ~Transport() = default;
    // For HID: a device is selected. Writes to a closed transport are dropped.
    virtual bool IsOpen() const = 0;
    // Serial and TCP: the frame bytes as they are.
    virtual WriteStatus WriteBytes(std::span<const std::uint8_t> bytes) = 0;
    // HID: one output report, report id first.
    virtual WriteStatus WriteReport(std::span<const std::uint8_t> report) {
        return WriteBytes(report);
    }
    // HID: the device's output report length including the id byte.
    virtual int OutputReportLength() const { return 65; }
};

class HistorySink {
public:
    virtual ~HistorySink() = default;
    virtual void AddToHistory(std::string_view line) = 0;
};

// "WRITE ERROR: %s (%x)" / "READ ERROR: %s (%x)".
std::string WriteErrorLine(std::string_view message, std::uint32_t code);
std::string ReadErrorLine(std::string_view message, std::uint32_t code);
// Trace lines for a written report (id first) and a received report; password
// data is masked.
std::string TraceWriteLine(std::span<const std::uint8_t> report);
std::string TraceReadLine(std::uint8_t reportId, std::span<const std::uint8_t> data);

} // namespace dq5
