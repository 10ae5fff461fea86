// The transfer plan: each step's request, and the system addresses the read steps ask for.
#include "sonavel/link/transfer_plan.h"

#include "sonavel/link/frame.h"
#include "sonavel/model/tables.h"

#include <algorithm>

namespace dq5 {

namespace {

constexpr ModuleAddr ModuleReadAddr = 7696;  // 30/16
constexpr ModuleAddr ModuleWriteAddr = 7695; // 30/15
constexpr ModuleAddr NamesAAddr = 7680;      // 30/0
constexpr ModuleAddr NamesBAddr = 7712;      // 30/32
// The panel password step is left out of SystemValueStep because its answer is text, not a slot
// value.
constexpr int PanelPasswordStep = 35;

// A module outside 0..ModuleCount-1 counts as having no slots. HidBlockCount then gives one block
// for it, and a write of it carries no values.
int SlotsOf(int module) {
    return module >= 0 && module < ModuleCount ? SlotCount[static_cast<std::size_t>(module)] : 0;
}

} // namespace

// Single-address read steps 31..36 and 38..41.
ModuleAddr SystemReadAddr(int step) {
    // Steps 30 and 37 are absent on purpose: they are the names reads, which BuildStepRequest
    // handles before it calls this.
    switch (step) {
    case 31:
        return 7681;
    case 32:
        return 7682;
    case 33:
        return 7683;
    case 34:
        return 7684;
    case 35:
        return 7685;
    case 36:
        return 7701;
    case 38:
        return 7713;
    case 39:
        return 7714;
    case 40:
        return 7700;
    case 41:
        return 7704;
    default:
        return -1;
    }
}

int SystemValueStep(int slot) {
    // Scans read steps 31..41 for one whose address is slot `slot` of module 30. Example: slot 4
    // gives 7684, which is step 34. Slot 16 matches no step, so the result is -1.
    for (int step = NamesAStep + 1; step <= FullReadSteps; ++step) {
        if (step != NamesBStep && step != PanelPasswordStep &&
            SystemReadAddr(step) == MakeAddr(SystemModuleStep, slot)) {
            return step;
        }
    }
    return -1;
}

int HidBlockCount(int module) {
    const int n = SlotsOf(module);
    // Rounds up to whole blocks of 25 and gives at least one. Example: 60 slots give 59/25+1 = 3
    // blocks, 25 slots give 1, and 0 slots give 1.
    return n == 0 ? 1 : (n - 1) / HidBlockValues + 1;
}

StepRequest BuildStepRequest(int step, int block, bool write, bool hid, int presetIndex,
                             const ParameterStore& store) {
    StepRequest r;
    if (step >= 0 && step <= LastModuleStep) {
        const int n = SlotsOf(step);
        // s is the first slot of the block. Without HID the whole module goes in one request,
        // starting at slot 0. Example: HID block 2 gives s = 50.
        const int s = hid ? HidBlockValues * block : 0;
        r.None = false;
        if (!write) {
            r.Mode = ReadMode;
            r.Addr = ModuleReadAddr;
            // A module read is a short frame that packs the module into the low byte and the first
            // slot into the high byte. Example: step 3, block 1 gives 3 + 256*25 = 6403.
            // AnswersRequest unpacks it with %256 and /256.
            r.Value = step + 256 * s;
            return r;
        }
        // Over HID a block carries min(25, n - s + 1) values: the processor expects
        // the slot after the last one in the final block.
        const int count = hid ? std::min(HidBlockValues, n - s + 1) : n;
        r.Packet = true;
        r.Mode = WriteMode;
        r.Addr = ModuleWriteAddr;
        // The packet body starts with the module and the first slot, then gives two bytes per
        // value.
        r.Data.push_back(static_cast<std::uint8_t>(step));
        r.Data.push_back(static_cast<std::uint8_t>(s));
        // Example: a 60-slot module over HID, block 2: s = 50 and count = min(25, 11) = 11, so
        // slots 50..60 go out as 2 + 22 = 24 data bytes.
        for (int i = 0; i < count; ++i) {
            const auto v = static_cast<std::uint32_t>(store.DeviceValue(MakeAddr(step, s + i)));
            // Each value is sent low byte first, and only its lower 16 bits are kept.
            r.Data.push_back(static_cast<std::uint8_t>(v & 0xFFu));
            r.Data.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
        }
        return r;
    }
    // System steps have no write form: the request stays None, and SendPacketStep then sends
    // nothing.
    if (write) {
        return r;
    }
    if (step == NamesAStep || step == NamesBStep) {
        r.None = false;
        r.Packet = true;
        r.Mode = ReadMode;
        r.Addr = step == NamesAStep ? NamesAAddr : NamesBAddr;
        // A names read carries the preset index and a zero byte. StepAnswered advances PresetIndex
        // through the presets before it leaves this step.
        r.Data = {static_cast<std::uint8_t>(presetIndex), 0};
        return r;
    }
    // Any other step that SystemReadAddr does not know (for example, above 41) leaves the request
    // None.
    const ModuleAddr a = SystemReadAddr(step);
    if (a >= 0) {
        r.None = false;
        r.Packet = true;
        r.Mode = ReadMode;
        r.Addr = a;
    }
    return r;
}

bool AnswersRequest(const StepRequest& request, const ReplyUnit& unit) {
    // An empty request or a reply that failed its checks never counts as the answer.
    if (request.None || unit.Damaged) {
        return false;
    }
    // For a write, any acknowledgement is taken as the answer; its address is not compared.
    if (request.Mode == WriteMode) {
        return unit.Ack;
    }
    if (unit.Ack) {
        return false;
    }
    // Example: Value 6403 waits for module 3, slot 25.
    if (!request.Packet && request.Addr == ModuleReadAddr) {
        return unit.Module == request.Value % 256 && unit.Slot == request.Value / 256;
    }
    // Packet reads compare the address as given. Example: names A at 7680 waits for module 30,
    // slot 0, whatever preset index was asked for.
    return unit.Module == request.Addr / 256 && unit.Slot == request.Addr % 256;
}

} // namespace dq5
