// Debug trace of the updater.
#pragma once

namespace flashwell {

// Debug trace, printed to stderr when DQ5_FLASHWELL_TRACE is set.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace flashwell
