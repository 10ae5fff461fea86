// Debug trace lines, written to stderr when DQ5_FLASHWELL_TRACE is set.
#include "flashwell/core/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace flashwell {

void Trace(const char* format, ...) {
    static const bool enabled = std::getenv("DQ5_FLASHWELL_TRACE") != nullptr;
    if (!enabled) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

} // namespace flashwell
