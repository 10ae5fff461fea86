#pragma once
// The A/B comparison of one channel: two snapshots of its bands and filter points,
// one shown on the processor (and edited live), the other kept; a switch writes only
// the slots in which they differ.

#include "sonavel/model/address.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/session/editor_session.h"

#include <array>
#include <cstdint>
#include <vector>

namespace dq5 {

enum class AbSlot : std::uint8_t { A, B };

class AbCompare {
public:
    bool On() const { return on_; }
    AbSlot Shown() const { return shown_; }
    AbSlot Other() const { return shown_ == AbSlot::A ? AbSlot::B : AbSlot::A; }
    int Module() const { return module_; } // editor module compared
    // Whether editor module `module` has a curve to compare.
    static bool Comparable(int module);

    // Starts on `module` with both slots holding the channel as it is, A shown.
    bool Start(int module, const Selection& sel, const ParameterStore& store);
    // The shown slot takes the channel as it is; the other becomes shown. Returns the
    // device values to write: the slots where the two differ.
    std::vector<DeviceValue> Switch(const ParameterStore& store);
    // The slot not shown takes the channel as it is.
    void CopyToOther(const ParameterStore& store);
    void End() { on_ = false; }
    // Whether the compared slots still land where they did under `sel`.
    bool SameChannel(int module, const Selection& sel) const;
    // The editor row of the compared module with the other slot laid over it, for
    // drawing the other slot's curve.
    std::array<HighLowData, SlotRoom> OtherRow(const ParameterStore& store) const;

private:
    std::vector<HighLowData> Live(const ParameterStore& store) const;

    bool on_ = false;
    AbSlot shown_ = AbSlot::A;
    int module_ = -1;
    std::vector<int> slots_;         // editor slots of the bands and filters
    std::vector<ModuleAddr> device_; // where each lands on the processor
    std::array<std::vector<HighLowData>, 2> values_;
};

} // namespace dq5
