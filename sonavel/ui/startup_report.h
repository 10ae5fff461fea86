#pragma once
// Start-up figures of the running program: time since the process began and its
// resident memory (used by the start-up benchmark).

namespace dq5::ui {

// Milliseconds since the process started; -1 when the system does not tell.
double MillisecondsSinceProcessStart();
// Processor time used by the process so far (user + system), -1 when unknown.
double CpuMilliseconds();
// Resident memory in kibibytes; -1 when unknown.
long ResidentKib();

} // namespace dq5::ui
