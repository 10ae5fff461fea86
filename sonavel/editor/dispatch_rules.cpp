// Widget-free decisions of the change dispatch and the page refresh.
#include "sonavel/editor/dispatch_rules.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

namespace dq5 {

std::optional<int> TypedRaw(Scale scale, std::string_view text) {
    // The text is cleaned before parsing; text that does not read as a number gives nullopt, and
    // the caller restores the old text.
    const std::optional<double> n = ReadTypedNumber(CleanNumberText(text));
    if (!n) {
        return std::nullopt;
    }
    // ParseValue turns the number into the raw value for the scale.
    return ParseValue(scale, *n);
}

ModuleAddr ModeQAddress(ModuleAddr modeAddr, int mode) {
    // Mode 2 or more takes the Q four slots after the mode address, otherwise three. For example,
    // a mode address of 20 with mode 2 gives 24.
    return modeAddr + (mode > 1 ? 4 : 3);
}

OutputSetup OutputSetupFor(int outputSelect) {
    OutputSetup s;
    // Selections 18 and 19 narrow the frequency maximum from 360 to 142 and switch both scales.
    if (outputSelect == 18 || outputSelect == 19) {
        s.Subwoofer = true;
        s.FreqMaximum = 142;
        s.FreqScale = Scale::SubFreqPane;
        s.LevelPaneScale = Scale::SubMixLevel;
    }
    // Only 8 to 15 get a right-channel pair; 18 and 19 are in neither range and keep LinkAddress
    // and RightModule at 0.
    if (outputSelect >= 8 && outputSelect <= 11) {
        s.LinkAddress = 89;
        s.RightModule = 10;
    } else if (outputSelect >= 12 && outputSelect <= 15) {
        s.LinkAddress = 90;
        s.RightModule = 14;
    }
    return s;
}

int RefreshedView(int oldView, HighLowData linked) {
    if (linked == 1) {
        return 1;
    }
    // For example, old view 1 with the pair no longer linked gives 0, and old view 2 stays 2.
    return oldView == 1 ? 0 : oldView;
}

int ResetModule(int module, const Selection& sel) {
    // Modules 5, 3, 8 and 22 stand for whichever entry the selection holds; any other module
    // stands for itself.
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

PairKind PairOf(int currentModule, int currentNavTag) {
    // The module is checked before the navigation tag, so module 2 gives None even with tag 5 or
    // 6.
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
    // PairKind::None gives address 0.
    return 0;
}

} // namespace dq5
