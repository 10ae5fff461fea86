// Widget-free decisions of the change dispatch and the page refresh.
#include "sonavel/ui/editor/dispatch_rules.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

namespace dq5 {

// Cleans the text, reads it as a number and converts it with ParseValue for the scale. Text
// without a readable number gives nullopt; otherwise the result is whatever ParseValue returns.
std::optional<int> TypedRaw(int scale, std::string_view text) {
    const std::optional<double> n = ReadTypedNumber(CleanNumberText(text));
    if (!n) {
        return std::nullopt;
    }
    return ParseValue(scale, *n);
}

// Modes above 1 use the slot four past the mode address, and modes 0 and 1 the slot three past it.
// For example, mode 2 at address a gives a+4, and mode 1 gives a+3.
ModuleAddr ModeQAddress(ModuleAddr modeAddr, int mode) {
    return modeAddr + (mode > 1 ? 4 : 3);
}

// The two tests are independent: 18 and 19 set the subwoofer fields, while 8–11 and 12–15 set the
// link address and the right module. Any other value keeps OutputSetup's defaults. For example, 9
// gives link 89 and right module 10, with no subwoofer.
OutputSetup OutputSetupFor(int outputSelect) {
    OutputSetup s;
    if (outputSelect == 18 || outputSelect == 19) {
        s.Subwoofer = true;
        s.FreqMaximum = 142;
        s.FreqScale = 7;
        s.LevelPaneScale = 29;
    }
    if (outputSelect >= 8 && outputSelect <= 11) {
        s.LinkAddress = 89;
        s.RightModule = 10;
    } else if (outputSelect >= 12 && outputSelect <= 15) {
        s.LinkAddress = 90;
        s.RightModule = 14;
    }
    return s;
}

// A linked value of 1 forces view 1. Otherwise an old view of 1 falls back to 0, and other views
// stay. For example, old view 2 unlinked stays 2.
int RefreshedView(int oldView, HighLowData linked) {
    if (linked == 1) {
        return 1;
    }
    return oldView == 1 ? 0 : oldView;
}

// Modules 5, 3, 8 and 22 reset the module their selection names; every other module resets itself.
int ResetModule(int module, const Selection& sel) {
    switch (module) {
    case 5:
        return sel.EffectSelect;
    case 3:
        return sel.MicSelect;
    case 8:
        return sel.OutputSelect;
    case 22:
        return sel.HintSelect;
    default:
        return module;
    }
}

// Module 100 resets modules 0 to 24, and any other value resets only that module. Each band's five
// slots take their defaults. For one module, the returned address is that module's reset command.
// Module 100, or a module outside 0–24, returns nullopt.
std::optional<ModuleAddr> ResetEqStores(ParameterStore& store, int module) {
    std::optional<ModuleAddr> command;
    for (int i = 0; i <= 24; ++i) {
        if (i != module && module != 100) {
            continue;
        }
        for (int b = 0; b < EqBands[static_cast<std::size_t>(i)]; ++b) {
            for (int k = 0; k <= 4; ++k) {
                const ModuleAddr a = MakeAddr(i, EqSlot(i, b, k));
                const int value = EqBandDefault(i, b, k);
                // Scene 0 or a full reset writes both the device and the UI value at the address.
                // Any other scene writes only the device value, at the address ToDeviceAddress
                // maps to.
                if (store.Sel.Scene == 0 || module == 100) {
                    store.SetDeviceValue(a, value);
                    store.SetUiValue(a, value);
                } else {
                    store.SetDeviceValue(store.ToDeviceAddress(a), value);
                }
            }
        }
        if (module != 100) {
            command = MakeAddr(26, EqResetSlot[static_cast<std::size_t>(i)]);
        }
    }
    return command;
}

// Module 0 copies slots 10–84 of module 0 to slots 0–74 of module 1. Module 3 copies slots 0–115
// to module 4. Nav tags 5 and 6 copy modules 8,9 to 10,11 or 12,13 to 14,15. Any other input
// copies nothing, and only device values change.
void CopyChannelStores(ParameterStore& store, int module, int currentNavTag) {
    auto copy = [&](int from, int to, int s, int toSlot) {
        store.SetDeviceValue(MakeAddr(to, toSlot), store.DeviceValue(MakeAddr(from, s)));
    };
    if (module == 0) {
        for (int s = 10; s <= 84; ++s) {
            copy(0, 1, s, s - 10);
        }
    } else if (module == 3) {
        for (int s = 0; s <= 115; ++s) {
            copy(3, 4, s, s);
        }
    } else if (currentNavTag == 5 || currentNavTag == 6) {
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

// Module tests come first, so module 0 is the music pair whatever the nav tag.
PairKind PairOf(int currentModule, int currentNavTag) {
    if (currentModule == 0) {
        return PairKind::Music;
    }
    if (currentModule == 2) {
        return PairKind::None;
    }
    if (currentModule == 3) {
        return PairKind::Mic;
    }
    if (currentNavTag == 5) {
        return PairKind::Main;
    }
    if (currentNavTag == 6) {
        return PairKind::Surround;
    }
    return PairKind::None;
}

// PairKind::None gives address 0.
ModuleAddr PairLinkAddress(PairKind pair) {
    switch (pair) {
    case PairKind::Music:
        return 8;
    case PairKind::Mic:
        return MakeAddr(3, 13);
    case PairKind::Main:
        return 89;
    case PairKind::Surround:
        return 90;
    case PairKind::None:
        break;
    }
    return 0;
}

} // namespace dq5
