#pragma once
// Whole-channel edits of the stores: the equaliser reset and the channel copy.

#include "sonavel/model/address.h"

#include <optional>

namespace dq5 {

class ParameterStore;
struct Selection;

// Writes the default bands of `module` (already resolved; 100 for every channel)
// into the stores; gives the address of the processor's own reset command, or
// nullopt for 100.
std::optional<ModuleAddr> ResetEqStores(ParameterStore& store, const Selection& sel, int module);

// Copies one channel onto its partner in the device mirror (module: CurrentModule).
void CopyChannelStores(ParameterStore& store, int module, int currentNavTag);

} // namespace dq5
