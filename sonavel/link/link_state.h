#pragma once
// Flags shared by the send path, the receive parser and the link lifecycle.
// All of it lives on the window thread.

#include "sonavel/model/address.h"

#include <array>
#include <cstdint>

namespace dq5 {

// Completion steps run by DisCheckWindow.
namespace check {
inline constexpr int Online = 1;
inline constexpr int RecallA = 2;
inline constexpr int SavedA = 3;
inline constexpr int Answered = 4;
inline constexpr int PasswordChanged = 5;
inline constexpr int WriteAll = 6;
inline constexpr int LinkLost = 7;
inline constexpr int WriteHint = 8;
inline constexpr int GiveUp = 9;
inline constexpr int RecallB = 22;
inline constexpr int SavedB = 23;
} // namespace check

inline constexpr int LinkOnline = 2;

struct LinkFlags {
    bool AckReady = false;    // the last frame sent has been answered
    int PendingMode = 0;      // completion step to run on the next answer
    int LinkState = 0;        // LinkOnline when online
    int HoldTick = 0;         // 20 ms ticks, 50 to the second
    int HoldMiss = 0;         // seconds without the awaited answer
    bool HoldTimerOn = false; // the 20 ms tick runs; the driver stops it when this falls
    bool DeviceAnswered = false;
    int StepState = 0;       // bulk transfer progress: 1 answer, 2 data frame
    bool FrameError = false; // last frame cut short or bad checksum
    int PresetIndex = 0;     // preset name requested last by the bulk transfer
};

// Commands of the processor's system module (30).
inline constexpr ModuleAddr PresetSaveNameA = 7681;  // 30/1
inline constexpr ModuleAddr PresetRecallA = 7682;    // 30/2
inline constexpr ModuleAddr PresetSaveNameB = 7713;  // 30/33
inline constexpr ModuleAddr PresetRecallB = 7714;    // 30/34
inline constexpr ModuleAddr IdentityAddr = 7702;     // 30/22
inline constexpr ModuleAddr IdentityEchoAddr = 7703; // 30/23
inline constexpr ModuleAddr StatusPollAddr = 7696;   // 30/16
inline constexpr ModuleAddr LeaveAddr = 7728;        // 30/48

} // namespace dq5
