#pragma once
// Entry rules that read the stores: the Q a band edit stands for, key steps, the
// AUX gain limits, what an entry or a display gives, and the master volume order.

#include "sonavel/model/address.h"
#include "sonavel/model/scales.h"

#include <cstdint>

namespace dq5 {

class ParameterStore;

// The Q address a band's Q edit stands for now (shelf or peak Q), from the band
// mode in UiMirror. Addresses that are not a Q are returned unchanged.
ModuleAddr QAddress(const ParameterStore& store, ModuleAddr addr);

// One key or spin step on `scale`: direction +1 (up, right), -1 (down, left),
// 0 none. Only the band scales and the AUX limits step; the result is not clamped.
// On the AUX page (currentModule 21) a gain step is the AUX gain setting + 1.
int StepValue(Scale scale, int raw, int direction, int currentModule, const ParameterStore& store);

// On the AUX page, limits an AUX band gain (module 21 slots 3, 8, .., 28) to its
// cut and boost limits held in UiMirror. Anything else is returned unchanged.
int ClampAuxGain(ModuleAddr addr, int raw, int currentModule, const ParameterStore& store);

// A user entry on an edit of `scale` at `addr` (already the Q address for Q edits):
// step, clamp (shelf range for shelf Qs), AUX gain limits.
Formatted EnterValue(const ParameterStore& store, Scale scale, ModuleAddr addr, int raw,
                     int direction, int currentModule);

// What a display asks the stores to take over, so the value shown is the value kept.
enum class StoreFix : std::uint8_t {
    None,
    EditorMirror, // a Q above 100 is lowered in the editor mirror only
    BothMirrors,  // an AUX limit outside its range is corrected in both mirrors
};

struct Shown : Formatted {
    StoreFix Fix = StoreFix::None;
    int FixValue = 0; // the value to keep at the address shown
};

// Display only (page refresh): a Q edit shows the Q stored in UiMirror at `addr`,
// lowered to 100 when it is above; the AUX limits show the clamped value and ask
// for it in both mirrors. Every other scale is plain FormatValue.
Shown DisplayValue(const ParameterStore& store, Scale scale, ModuleAddr addr, int raw);

// Master volumes: which slider of a microphone/music/effect triple changed.
enum class VolumeKind { Normal = 0, Start = 1, Maximum = 2 };

struct VolumeOrder {
    int Normal = 0;
    int Start = 0;
    int Maximum = 0;
    int Pane = 0; // whole number shown in the changed slider's pane
};

// Keeps normal and start at or below maximum. During a page refresh the
// sliders are left alone and only the pane follows the changed slider.
VolumeOrder KeepVolumeOrder(VolumeKind changed, int normal, int start, int maximum,
                            bool refreshing);

} // namespace dq5
