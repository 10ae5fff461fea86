// Whole-channel edits of the stores: the equaliser reset and the channel copy.
#include "sonavel/model/store_edits.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/model/tables.h"

namespace dq5 {

// Writes equaliser defaults into the parameter store and copies one channel's device values onto
// its partner channel. ResetEqStores covers one module, or modules 0..24 when given 100. It
// returns the module 26 reset-slot address only for a single module; the caller sends that
// address. CopyChannelStores reads and writes only the device mirror and sends nothing.
std::optional<ModuleAddr> ResetEqStores(ParameterStore& store, const Selection& sel, int module) {
    std::optional<ModuleAddr> command;
    for (int i = 0; i <= 24; ++i) {
        // Every other module is skipped unless `module` is 100; for example, module 3 writes only
        // module 3's bands.
        if (i != module && module != 100) {
            continue;
        }
        for (int b = 0; b < EqBands[static_cast<std::size_t>(i)]; ++b) {
            for (int k = 0; k <= 4; ++k) {
                const ModuleAddr a = MakeAddr(i, EqSlot(i, b, k));
                const int value = EqBandDefault(i, b, k);
                // In scene 0, or when every channel is reset, both the device mirror and the
                // editor values take the default. Otherwise only the device address that the
                // selection maps to changes, and the editor values keep what they showed.
                if (sel.Scene == 0 || module == 100) {
                    store.SetDeviceValue(a, value);
                    store.SetUiValue(a, value);
                } else {
                    store.SetDeviceValue(ParameterStore::ToDeviceAddress(sel, a), value);
                }
            }
        }
        if (module != 100) {
            command = MakeAddr(26, EqResetSlot[static_cast<std::size_t>(i)]);
        }
    }
    return command;
}

void CopyChannelStores(ParameterStore& store, int module, int currentNavTag) {
    auto copy = [&](int from, int to, int s, int toSlot) {
        store.SetDeviceValue(MakeAddr(to, toSlot), store.DeviceValue(MakeAddr(from, s)));
    };
    if (module == 0) {
        // Module 0's slots 10..84 land on module 1's slots 0..74, a shift of ten, so slot 10 goes
        // to slot 0 and slot 84 to slot 74.
        for (int s = 10; s <= 84; ++s) {
            copy(0, 1, s, s - 10);
        }
    } else if (module == 3) {
        for (int s = 0; s <= 115; ++s) {
            copy(3, 4, s, s);
        }
    } else if (currentNavTag == 5 || currentNavTag == 6) {
        // Nav tag 5 copies modules 8 and 9 onto 10 and 11; tag 6 copies 12 and 13 onto 14 and 15.
        const int left = currentNavTag == 5 ? 8 : 12;
        for (int s = 0; s <= 70; ++s) {
            if (s == 10 || s == 11) {
                continue; // each side keeps its own delay and level
            }
            copy(left, left + 2, s, s);
            copy(left + 1, left + 3, s, s);
        }
    }
}

} // namespace dq5
