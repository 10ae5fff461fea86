// Process start time and resident memory read from /proc on Linux.
#include "sonavel/ui/startup_report.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace dq5::ui {

#if defined(__linux__)
namespace {

// Fields 3.. of /proc/self/stat (after the command name, which may hold spaces).
std::vector<std::string> StatFields() {
    // A missing file leaves the line empty, so rfind finds no ')' and an empty vector is returned.
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // Splitting after the last ')' keeps a command name that holds spaces or ')' from shifting the
    // fields. Adding 2 also skips the space after it, so fields[0] is field 3.
    const auto close = line.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) {
        return fields;
    }
    std::istringstream rest(line.substr(close + 2));
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// Field `n` (numbered as in proc(5)), or "" when missing.
const std::string& Field(const std::vector<std::string>& fields, std::size_t n) {
    static const std::string none;
    // An n below 3 maps to the empty string instead of indexing before the vector. For example,
    // Field(fields, 22) reads fields[19].
    return n >= 3 && n - 3 < fields.size() ? fields[n - 3] : none;
}

} // namespace
#endif

double MillisecondsSinceProcessStart() {
#if defined(__linux__)
    const auto fields = StatFields();
    // Field 22 is the start time in clock ticks since boot. Uptime in seconds minus ticks divided
    // by ticks per second gives seconds since start: uptime 100.5 and 9800 ticks at 100 Hz give
    // 2.5 s, returned as 2500.
    const std::string& start = Field(fields, 22);
    if (start.empty()) {
        return -1;
    }
    std::ifstream up("/proc/uptime");
    double uptime = 0;
    up >> uptime;
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (uptime - static_cast<double>(std::stoull(start)) / hz) * 1000.0;
#else
    return -1;
#endif
}

double CpuMilliseconds() {
#if defined(__linux__)
    const auto fields = StatFields();
    // Fields 14 and 15 are user and system time in clock ticks, converted to milliseconds with the
    // same tick rate.
    const std::string& user = Field(fields, 14);
    const std::string& system = Field(fields, 15);
    if (user.empty() || system.empty()) {
        return -1;
    }
    return (std::stod(user) + std::stod(system)) * 1000.0 /
           static_cast<double>(sysconf(_SC_CLK_TCK));
#else
    return -1;
#endif
}

long ResidentKib() {
#if defined(__linux__)
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
        // Skips the rest of any line whose key is not VmRSS, up to 4096 characters.
        status.ignore(1 << 12, '\n');
    }
#endif
    // Also reached when the file ends without a VmRSS line.
    return -1;
}

} // namespace dq5::ui
