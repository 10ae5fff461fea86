#pragma once
// Flags shared by the send path, the receive parser and the link lifecycle.
// All of it lives on the window thread.

#include "sonavel/model/address.h"

#include <array>
#include <cstdint>

namespace dq5 {

// Completion steps run by DisCheckWindow.
enum class CheckMode : std::uint8_t {
    None = 0,
    Online = 1,
    RecallA = 2,
    SavedA = 3,
    Answered = 4,
    PasswordChanged = 5,
    WriteAll = 6,
    LinkLost = 7,
    WriteHint = 8,
    GiveUp = 9,
    RecallB = 22,
    SavedB = 23,
};

// Where a bulk transfer's step stands: answered or its data in, sent and waiting,
// waited long, repeated once, or given up.
enum class StepState : std::uint8_t {
    Idle = 0, // also: given up
    Answered = 1,
    DataIn = 2,
    Sent = 3,
    Overdue = 4,
    Repeated = 5,
};

inline constexpr int LinkOnline = 2;

struct LinkFlags {
    bool AckReady = false;                   // the last frame sent has been answered
    CheckMode PendingMode = CheckMode::None; // completion step to run on the next answer
    int LinkState = 0;                       // LinkOnline when online
    int HoldTick = 0;                        // 20 ms ticks, 50 to the second
    int HoldMiss = 0;                        // seconds without the awaited answer
    bool HoldTimerOn = false; // the 20 ms tick runs; the driver stops it when this falls
    bool DeviceAnswered = false;
    dq5::StepState StepState = dq5::StepState::Idle; // bulk transfer progress
    bool FrameError = false;                         // last frame cut short or bad checksum
    int PresetIndex = 0; // preset name requested last by the bulk transfer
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
