#pragma once
// A device mirror filled with a distinct 16-bit value in every cell, for file tests and benches.

#include "sonavel/model/parameter_store.h"

namespace dq5 {

// Every cell gets a value of its own (seeded), some near 65535.
inline void FillPattern(ParameterStore& store, int seed) {
    for (int m = 0; m < ModuleCount; ++m) {
        for (int s = 0; s < SlotRoom; ++s) {
            const int v = ((m * 131 + s * 7 + seed) % 2000 - 300) & 0xFFFF;
            store.SetDeviceValue(MakeAddr(m, s), v);
        }
    }
}

} // namespace dq5
