#pragma once
// Everything the simulated processor remembers: parameters, stored presets,
// names, passwords and identity.

#include "sonavel/model/address.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QByteArray;

namespace dq5::sim {

inline constexpr int PresetCount = 16;
inline constexpr int NameLength = 20;
inline constexpr int ListBFirstModule = 22; // list B presets hold modules 22..24
inline constexpr int ListBModules = 3;

using ModuleTable = std::array<std::array<std::uint16_t, SlotRoom>, ModuleCount>;
using ListBTable = std::array<std::array<std::uint16_t, SlotRoom>, ListBModules>;

struct SimState {
    ModuleTable Modules{};
    std::array<std::string, PresetCount> PresetNamesA;
    std::array<std::string, PresetCount> PresetNamesB;
    std::array<ModuleTable, PresetCount> PresetSetsA{};
    std::array<ListBTable, PresetCount> PresetSetsB{};
    std::string PanelPassword = "1234";
    std::string SystemPassword = "123456";
    std::array<std::uint8_t, 4> DeviceNumber{0x12, 0x34, 0x56, 0x78};
    std::string Model = "QOR-DQ5";

    std::uint16_t Value(int module, int slot) const;
    void SetValue(int module, int slot, std::uint16_t value);

    // The module an equaliser reset command (1 written at 26/resetSlot) stands
    // for, -1 for none; of a scene pair, the module of the scene at 0/86.
    int EqResetTarget(int resetSlot) const;
    // Puts that module's bands back to the reset defaults; gives the module or -1.
    int ResetEq(int resetSlot);
    // The bands of one module (0 to 24) back to the reset defaults.
    void ResetModuleEq(int module);

    // Stored presets become copies of the current parameters.
    void FillPresetsFromCurrent();

    // Eight upper-case hexadecimal digits, as the editor shows it.
    std::string DeviceNumberText() const;
};

// The processor as it leaves the factory: editor start-up values, flat
// equalisers, input gains at 0 dB, master volumes below their maxima, named presets.
SimState DefaultState();

// Reads the layout written by `dq5ctl read --json`. Modules and names that the
// file leaves out are zero or empty; a missing model keeps `base`'s. Passwords
// are not part of the file and come from `base`. Returns the error text on failure.
struct LoadResult {
    std::optional<SimState> State;
    std::string Error;
};
LoadResult StateFromJson(const QByteArray& json, const SimState& base);

// The same layout; passwords are left out on purpose.
QByteArray StateToJson(const SimState& state);

} // namespace dq5::sim
