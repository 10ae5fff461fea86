// Transport diagnostics: the history lines for writes, reads and their errors (passwords masked).
#include "sonavel/link/transport.h"

#include <cstdio>

namespace dq5 {

namespace {
// Appends the code in hex in parentheses. The 16-byte buffer holds " (", up to eight hex digits,
// ")" and the terminator.
std::string ErrorLine(const char* head, std::string_view message, std::uint32_t code) {
    std::string line(head);
    line += message;
    char buf[16];
    std::snprintf(buf, sizeof buf, " (%x)", static_cast<unsigned>(code));
    line += buf;
    return line;
}

// fmt must print one byte in at most seven characters; every format used here does.
void AppendHex(std::string& s, std::uint8_t b, const char* fmt) {
    char buf[8];
    std::snprintf(buf, sizeof buf, fmt, static_cast<unsigned>(b));
    s += buf;
}

// Password frames (system module, slots 5 and 7) are traced without their data.
bool CarriesPassword(std::span<const std::uint8_t> frame) {
    // Frames shorter than six bytes, or not starting with 0xF5, are traced in full.
    if (frame.size() < 6 || frame[0] != 0xF5) {
        return false;
    }
    const int module = frame[4];
    const int slot = frame[5];
    return module >= 30 && module != 48 && (slot == 5 || slot == 7);
}

void AppendFrame(std::string& s, std::span<const std::uint8_t> frame) {
    const bool secret = CarriesPassword(frame);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // The first six bytes, including module and slot, stay readable. Every later byte is
        // printed as "** ", so the length of the hidden data still shows.
        if (secret && i >= 6) {
            s += "** ";
        } else {
            AppendHex(s, frame[i], "%.2x ");
        }
    }
}
} // namespace

std::string WriteErrorLine(std::string_view message, std::uint32_t code) {
    return ErrorLine("WRITE ERROR: ", message, code);
}

std::string ReadErrorLine(std::string_view message, std::uint32_t code) {
    return ErrorLine("READ ERROR: ", message, code);
}

std::string TraceWriteLine(std::span<const std::uint8_t> report) {
    std::string s;
    // An empty report gives an empty line, with no id byte to print.
    if (report.empty()) {
        return s;
    }
    AppendHex(s, report[0], "W %.2x  ");
    // The report id is printed on its own and the frame check starts after it, so the password
    // test sees frame bytes only.
    AppendFrame(s, report.subspan(1));
    s += "****lEen:" + std::to_string(report.size());
    return s;
}

std::string TraceReadLine(std::uint8_t reportId, std::span<const std::uint8_t> data) {
    std::string s;
    AppendHex(s, reportId, "R %.2x  ");
    AppendFrame(s, data);
    s += "L:";
    // Only the low byte of the length is printed. Example: 300 bytes print as 2c.
    AppendHex(s, static_cast<std::uint8_t>(data.size() & 0xFFu), "%.2x ");
    return s;
}

} // namespace dq5
