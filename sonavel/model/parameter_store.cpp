// The parameter store: both mirrors and the editor-to-device remap.
#include "sonavel/model/parameter_store.h"

#include "sonavel/model/tables.h"

namespace dq5 {

namespace {

// Addresses that InStore rejects read as 0, so a lookup of an out-of-range address never indexes
// past the table.
HighLowData Read(const MirrorTable& t, ModuleAddr a) {
    if (!InStore(a)) {
        return 0;
    }
    return t[static_cast<std::size_t>(ModuleOf(a))][static_cast<std::size_t>(SlotOf(a))];
}

// Writes to addresses that InStore rejects are dropped without notice, so callers get no signal
// that nothing was stored.
void Write(MirrorTable& t, ModuleAddr a, HighLowData v) {
    if (InStore(a)) {
        t[static_cast<std::size_t>(ModuleOf(a))][static_cast<std::size_t>(SlotOf(a))] = v;
    }
}

} // namespace

// OutputSelect 8..11 gives 8 and 12..15 gives 12; 16..19 and any other value give 0. For example,
// OutputSelect 13 gives 12.
int Selection::OutputGroup() const {
    if (OutputSelect >= 8 && OutputSelect <= 11) {
        return 8;
    }
    if (OutputSelect >= 12 && OutputSelect <= 15) {
        return 12;
    }
    return 0;
}

void ParameterStore::Clear() {
    for (auto& row : uiMirror_) {
        row.fill(0);
    }
    for (auto& row : deviceMirror_) {
        row.fill(0);
    }
}

// Only the module is remapped, except for music bank B. The branches are tried in order and the
// first match wins. For example, with MusicSelect 1, editor (0, 30) lands on (1, 20).
ModuleAddr ParameterStore::ToDeviceAddress(const Selection& sel, ModuleAddr editorAddr) {
    const int m = ModuleOf(editorAddr);
    const int s = SlotOf(editorAddr);
    const int group = sel.OutputGroup();
    // A grouped output lands on the group's first module plus Scene, so group 12 with Scene 1
    // gives 13. An ungrouped output keeps OutputSelect.
    auto groupChoice = [&] {
        if (group == 8) {
            return 8 + sel.Scene;
        }
        if (group == 12) {
            return 12 + sel.Scene;
        }
        return sel.OutputSelect;
    };

    int dm = m;
    int ds = s;
    // Only slots 10..84 move to bank B. Other module 0 slots stay on module 0 whatever the bank.
    if (m == 0 && sel.MusicSelect == 1 && s >= 10 && s <= 84) {
        dm = 1;
        ds = s - 10;
    } else if (m == 3 || m == 4) {
        // Slot 13 always stays on its own mic module; every other slot follows MicSelect.
        dm = (s == 13) ? m : sel.MicSelect;
    } else if (m == 5 || m == 6) {
        // EffectSelect 7 leaves modules 5 and 6 where they are.
        dm = (sel.EffectSelect == 7) ? m : sel.EffectSelect;
    } else if (m >= 8 && m <= 19 && s >= 12 && s <= 15) {
        dm = groupChoice();
    } else if (m >= 8 && m <= 19 && (s == 10 || s == 11)) {
        switch (m) {
        case 9:
            dm = 8 + sel.Scene;
            break;
        case 10:
        case 11:
            dm = 10 + sel.Scene;
            break;
        case 12:
        case 13:
            dm = 12 + sel.Scene;
            break;
        case 14:
        case 15:
            dm = 14 + sel.Scene;
            break;
        default:
            dm = groupChoice();
            break;
        }
    } else if (m >= 8 && m <= 19) {
        dm = sel.OutputSelect;
    } else if (m >= 22 && m <= 24) {
        dm = sel.HintSelect;
    }
    return MakeAddr(dm, ds);
}

ModuleAddr ParameterStore::StoreValue(const Selection& sel, ModuleAddr editorAddr,
                                      HighLowData value) {
    // The two writes are checked separately, so an address that remaps outside the store still
    // updates the editor mirror.
    Write(uiMirror_, editorAddr, value);
    const ModuleAddr dev = ToDeviceAddress(sel, editorAddr);
    Write(deviceMirror_, dev, value);
    return dev;
}

// This is the reverse of StoreValue: each editor slot reads the device slot it would write to
// under the same Selection.
void ParameterStore::PullFromDevice(const Selection& sel) {
    for (int h : EditorModules) {
        for (int i = 0; i < SlotCount[static_cast<std::size_t>(h)]; ++i) {
            const ModuleAddr a = MakeAddr(h, i);
            Write(uiMirror_, a, Read(deviceMirror_, ToDeviceAddress(sel, a)));
        }
    }
    const int scene = sel.Scene;
    // This runs after the loop, so slots 10 and 11 of modules 10 and 14 always come from the
    // current scene's module.
    for (int s : {10, 11}) {
        Write(uiMirror_, MakeAddr(10, s), Read(deviceMirror_, MakeAddr(10 + scene, s)));
        Write(uiMirror_, MakeAddr(14, s), Read(deviceMirror_, MakeAddr(14 + scene, s)));
    }
}

HighLowData ParameterStore::UiValue(ModuleAddr editorAddr) const {
    return Read(uiMirror_, editorAddr);
}

HighLowData ParameterStore::DeviceValue(ModuleAddr deviceAddr) const {
    return Read(deviceMirror_, deviceAddr);
}

void ParameterStore::SetDeviceValue(ModuleAddr deviceAddr, HighLowData value) {
    Write(deviceMirror_, deviceAddr, value);
}

void ParameterStore::SetUiValue(ModuleAddr editorAddr, HighLowData value) {
    Write(uiMirror_, editorAddr, value);
}

// Only DeviceMirror changes here; the editor mirror shows these values only after a
// PullFromDevice.
void ParameterStore::ApplyStartupDefaults() {
    const std::pair<ModuleAddr, HighLowData> defaults[] = {
        {MakeAddr(0, 0), 1},    {MakeAddr(0, 1), 10},   {MakeAddr(0, 2), 0},
        {MakeAddr(0, 7), 360},  {MakeAddr(0, 85), 1},   {MakeAddr(0, 88), 1},
        {MakeAddr(0, 93), 12},  {MakeAddr(0, 94), 13},  {MakeAddr(3, 12), 360},
        {MakeAddr(4, 12), 360}, {MakeAddr(5, 12), 360}, {MakeAddr(6, 12), 360},
        {MakeAddr(7, 9), 360},  {MakeAddr(30, 4), 0},   {MakeAddr(30, 20), 3},
        {MakeAddr(30, 21), 1},
    };
    for (const auto& [addr, value] : defaults) {
        SetDeviceValue(addr, value);
    }
    // Slot 19 of every output module 8..19 starts at 360.
    for (int m = 8; m <= 19; ++m) {
        SetDeviceValue(MakeAddr(m, 19), 360);
    }
}

// The pointer refers to SlotRoom values and stays valid as long as the store does.
const HighLowData* ParameterStore::UiRow(int module) const {
    if (module < 0 || module >= ModuleCount) {
        return nullptr;
    }
    return uiMirror_[static_cast<std::size_t>(module)].data();
}

const HighLowData* ParameterStore::DeviceRow(int module) const {
    if (module < 0 || module >= ModuleCount) {
        return nullptr;
    }
    return deviceMirror_[static_cast<std::size_t>(module)].data();
}

} // namespace dq5
