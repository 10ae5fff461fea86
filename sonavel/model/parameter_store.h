#pragma once
// The editor's two copies of every parameter and the remap between them.

#include "sonavel/model/address.h"

#include <array>

namespace dq5 {

using MirrorTable = std::array<std::array<HighLowData, SlotRoom>, ModuleCount>;

// Which processor modules the shared editor pages currently stand for.
struct Selection {
    int MicSelect = 3;    // 3 or 4
    int EffectSelect = 5; // 5, 6 or 7
    int OutputSelect = 8; // 8..19, always channel's first module + Scene
    int HintSelect = 22;  // 22..24
    int Scene = 1;        // 0 sing, 1 dance
    int MusicSelect = 0;  // music equaliser bank: 0 A (module 0), 1 B (module 1)

    // 8 (main), 12 (surround) or 0 (no group: centre, subwoofer).
    int OutputGroup() const;
};

class ParameterStore {
public:
    ParameterStore() { Clear(); }

    // Both mirrors back to all zero.
    void Clear();

    // Where an editor address lands on the processor for the pages' current choices.
    static ModuleAddr ToDeviceAddress(const Selection& sel, ModuleAddr editorAddr);

    // Writes the editor mirror and the device mirror; returns the device address.
    ModuleAddr StoreValue(const Selection& sel, ModuleAddr editorAddr, HighLowData value);

    // Fills the editor modules' rows of UiMirror from DeviceMirror.
    void PullFromDevice(const Selection& sel);

    HighLowData UiValue(ModuleAddr editorAddr) const;
    HighLowData DeviceValue(ModuleAddr deviceAddr) const;
    void SetDeviceValue(ModuleAddr deviceAddr, HighLowData value);
    void SetUiValue(ModuleAddr editorAddr, HighLowData value);

    // Defaults written into DeviceMirror once the controls are bound.
    void ApplyStartupDefaults();

    // One module's row of a mirror (165 values), or nullptr outside 0..30.
    const HighLowData* UiRow(int module) const;
    const HighLowData* DeviceRow(int module) const;

    // Read-only views of the whole mirrors (files, tools); writes go through
    // StoreValue, SetUiValue, SetDeviceValue and PullFromDevice.
    const MirrorTable& UiMirror() const { return uiMirror_; }
    const MirrorTable& DeviceMirror() const { return deviceMirror_; }

private:
    MirrorTable uiMirror_{};
    MirrorTable deviceMirror_{};
};

} // namespace dq5
