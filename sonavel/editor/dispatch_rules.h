#pragma once
// Decisions of the change dispatch and the page refresh that need no widget: typed
// text, mode and Q addresses, the output page's slider set-up, the pair views and
// the module an equaliser reset stands for.

#include "sonavel/model/address.h"
#include "sonavel/model/scales.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dq5 {

class ParameterStore;
struct Selection;

// What typed text gives on an edit of `scale`: the raw value to apply, or nullopt
// when the old text has to come back ("abc", "", "-").
std::optional<int> TypedRaw(Scale scale, std::string_view text);

// The Q address a band shows after its mode changed to `mode` (shelves above 1).
ModuleAddr ModeQAddress(ModuleAddr modeAddr, int mode);

// The output page's frequency sliders and level pane for an output selection.
struct OutputSetup {
    int FreqMaximum = 360;
    Scale FreqScale = Scale::FreqPane;
    Scale LevelPaneScale = Scale::MixLevel;
    bool Subwoofer = false;
    // Right-channel controls of the L/R pair: link address, right module; 0 when none.
    int LinkAddress = 0;
    int RightModule = 0;
};
OutputSetup OutputSetupFor(int outputSelect);

// A pair view after a refresh: 1 when the processor reports the pair linked,
// otherwise 0 if it was linked and left or right as it was.
int RefreshedView(int oldView, HighLowData linked);

// The module an equaliser reset of the shown page stands for (100 stays 100).
int ResetModule(int module, const Selection& sel);

// The pair a left/sync/right choice works on: its link address, or none (pages
// without a pair, the dynamic equaliser).
enum class PairKind { None, Music, Mic, Main, Surround };
PairKind PairOf(int currentModule, int currentNavTag);
ModuleAddr PairLinkAddress(PairKind pair);

} // namespace dq5
