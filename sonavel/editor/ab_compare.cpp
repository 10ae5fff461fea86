// The A/B comparison: channel snapshots and the slots a switch writes.
#include "sonavel/editor/ab_compare.h"

#include "sonavel/eq/eq_points.h"
#include "sonavel/model/tables.h"

#include <algorithm>

namespace dq5 {

namespace {

// Each band has five consecutive editor slots, taken from EqSlot(module, band, k) for k = 0..4.
constexpr int BandParams = 5; // mode, frequency, gain, Q, shelf Q

// Indexes values_: A is 0 and B is 1.
std::size_t Index(AbSlot s) {
    return s == AbSlot::A ? 0 : 1;
}

} // namespace

// A module without bands has no curve, so it cannot be compared.
bool AbCompare::Comparable(int module) {
    return module >= 0 && module < ModuleCount && ChannelLayoutOf(module).Bands > 0;
}

bool AbCompare::Start(int module, const Selection& sel, const ParameterStore& store) {
    if (!Comparable(module)) {
        return false;
    }
    const ChannelLayout layout = ChannelLayoutOf(module);
    // slots_, device_ and each snapshot are kept parallel: entry i of each refers to the same
    // parameter. For example, 3 bands with filters give 15 band slots followed by HighPass,
    // HighPass+1, LowPass, LowPass+1, for 19 entries.
    slots_.clear();
    for (int b = 0; b < layout.Bands; ++b) {
        for (int k = 0; k < BandParams; ++k) {
            slots_.push_back(EqSlot(module, b, k));
        }
    }
    if (layout.HasFilters()) {
        for (const int s : {layout.HighPassSlot, layout.HighPassSlot + 1, layout.LowPassSlot,
                            layout.LowPassSlot + 1}) {
            slots_.push_back(s);
        }
    }
    device_.clear();
    for (const int s : slots_) {
        // Device addresses are fixed under the selection in force at Start; SameChannel later
        // tests whether they still hold.
        device_.push_back(ParameterStore::ToDeviceAddress(sel, MakeAddr(module, s)));
    }
    module_ = module;
    on_ = true;
    shown_ = AbSlot::A;
    // Both snapshots start equal, so a Switch made before any edit writes nothing.
    values_[0] = Live(store);
    values_[1] = values_[0];
    return true;
}

std::vector<HighLowData> AbCompare::Live(const ParameterStore& store) const {
    std::vector<HighLowData> v;
    v.reserve(device_.size());
    // Reads in device_ order, which keeps the result aligned with slots_.
    for (const ModuleAddr a : device_) {
        v.push_back(store.DeviceValue(a));
    }
    return v;
}

std::vector<DeviceValue> AbCompare::Switch(const ParameterStore& store) {
    std::vector<DeviceValue> out;
    if (!on_) {
        return out;
    }
    // The live channel is saved into the shown slot first, so edits made while it was shown are
    // kept for the next switch back.
    auto& shown = values_[Index(shown_)];
    shown = Live(store);
    const auto& other = values_[Index(Other())];
    for (std::size_t i = 0; i < device_.size(); ++i) {
        // Only differing entries are sent. For example, if only band 2's gain was edited, Switch
        // returns one value.
        if (other[i] != shown[i]) {
            out.push_back({device_[i], other[i]});
        }
    }
    shown_ = Other();
    return out;
}

void AbCompare::CopyToOther(const ParameterStore& store) {
    if (on_) {
        // Does nothing while the comparison is off.
        values_[Index(Other())] = Live(store);
    }
}

bool AbCompare::SameChannel(int module, const Selection& sel) const {
    if (!on_ || module != module_) {
        return false;
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // Any single slot landing elsewhere under the new selection ends the match.
        if (ParameterStore::ToDeviceAddress(sel, MakeAddr(module_, slots_[i])) != device_[i]) {
            return false;
        }
    }
    return true;
}

std::array<HighLowData, SlotRoom> AbCompare::OtherRow(const ParameterStore& store) const {
    std::array<HighLowData, SlotRoom> row{};
    // When the store has no UI row for the module, the row starts all zero.
    if (const HighLowData* r = store.UiRow(module_)) {
        std::copy_n(r, SlotRoom, row.begin());
    }
    const auto& other = values_[Index(Other())];
    for (std::size_t i = 0; i < slots_.size() && i < other.size(); ++i) {
        // Each other-slot value is written back at its own editor slot index; the remaining slots
        // keep the current UI values.
        row[static_cast<std::size_t>(slots_[i])] = other[i];
    }
    return row;
}

} // namespace dq5
