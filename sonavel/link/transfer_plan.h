#pragma once
// The transfer plan: the steps of the bulk transfers and the request each step sends.

#include "sonavel/link/link_events.h"
#include "sonavel/model/address.h"
#include "sonavel/model/parameter_store.h"

#include <cstdint>
#include <vector>

namespace dq5 {

inline constexpr int FullReadSteps = 41;
inline constexpr int FullWriteSteps = 29;
inline constexpr int HintFirstStep = 22;
inline constexpr int HintSteps = 25;
inline constexpr int HidBlockValues = 25;

// Steps 0..29 are modules; from 30 on every step is the system module's.
inline constexpr int LastModuleStep = 29;
inline constexpr int NamesAStep = 30;
inline constexpr int NamesBStep = 37;
inline constexpr int SystemModuleStep = 30;
// A write ends with a read of this module.
inline constexpr int FinalCheckModule = 25;
// A full read goes from module 25 straight to the names.
inline constexpr int ReadSkipFrom = 25;

// Requests of module `module` over HID: one per 25 values, at least one.
int HidBlockCount(int module);

// The address a single-address read step (31..36, 38..41) asks for; -1 for other steps.
ModuleAddr SystemReadAddr(int step);
// The read step whose answer sets slot `slot` of the system module in the device
// mirror; -1 when none does (step 35 returns the panel password, a text).
int SystemValueStep(int slot);

// The frame SendPacketStep sends, as data: used by tests and the benchmark.
struct StepRequest {
    bool None = true;
    bool Packet = false; // long packet (else a short frame)
    int Mode = 0;        // ReadMode or WriteMode
    ModuleAddr Addr = 0;
    int Value = 0;                  // short frame
    std::vector<std::uint8_t> Data; // long packet
};
StepRequest BuildStepRequest(int step, int block, bool write, bool hid, int presetIndex,
                             const ParameterStore& store);

// Whether `unit` is the answer `request` waits for: an acknowledgement for a
// write; for a read, the frame of the module and first slot asked (a module
// read) or of the system address read.
bool AnswersRequest(const StepRequest& request, const ReplyUnit& unit);

} // namespace dq5
