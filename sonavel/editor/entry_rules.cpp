// Entry rules that read the stores: Q addresses, steps, AUX limits, entries, displays.
#include "sonavel/editor/entry_rules.h"

#include "sonavel/model/parameter_store.h"

#include <algorithm>

namespace dq5 {

// Addresses outside the equaliser, and EQ parameters other than 3 and 4, pass through unchanged.
ModuleAddr QAddress(const ParameterStore& store, ModuleAddr addr) {
    const int p = EqParamOf(addr);
    if (p == NoEqParam) {
        return addr;
    }
    const int param = p % 256;
    if (param != 3 && param != 4) {
        return addr;
    }
    // The mode sits param slots below the edit: for addr = mode+3 with a mode value of 2 the
    // result is mode+4, and with 0 or 1 it is mode+3.
    const ModuleAddr mode = addr - param;
    return store.UiValue(mode) > 1 ? mode + 4 : mode + 3;
}

int StepValue(Scale scale, int raw, int direction, int currentModule, const ParameterStore& store) {
    // Any positive or negative direction steps once; a direction of 3 still moves by one.
    const int dir = direction > 0 ? 1 : (direction < 0 ? -1 : 0);
    switch (scale) {
    case Scale::BandFreq:
    case Scale::BandQ:
    case Scale::AuxBoost:
    case Scale::AuxCut:
        return raw + dir;
    case Scale::BandGain: {
        int step = 1;
        if (currentModule == AuxModule) {
            // AUX gain setting 0..4 stands for 0.2..1.0 dB per step; a stored value
            // outside that range must not turn one key press into a jump.
            step = std::clamp(store.UiValue(MakeAddr(AuxModule, 0)), 0, 4) + 1;
        }
        return raw + dir * step;
    }
    default:
        return raw;
    }
}

int ClampAuxGain(ModuleAddr addr, int raw, int currentModule, const ParameterStore& store) {
    if (currentModule != AuxModule || ModuleOf(addr) != AuxModule) {
        return raw;
    }
    const int s = SlotOf(addr);
    // Only slots 3, 8, .., 28 pass; slot 13 is index 2, so its boost sits at slot 35 and its cut
    // at 36.
    if (s < 3 || s > 28 || (s - 3) % 5 != 0) {
        return raw;
    }
    // Gains at slots 3, 8, .. 28; their limits at 31/32, 33/34, .. 41/42 (boost, cut).
    const int boostSlot = 31 + 2 * ((s - 3) / 5);
    const int boost = store.UiValue(MakeAddr(AuxModule, boostSlot));
    const int cut = store.UiValue(MakeAddr(AuxModule, boostSlot + 1));
    // Boost is applied before cut, so when the cut limit lies above the boost limit the result is
    // the cut.
    if (raw > boost) {
        raw = boost;
    }
    if (raw < cut) {
        raw = cut;
    }
    return raw;
}

Formatted EnterValue(const ParameterStore& store, Scale scale, ModuleAddr addr, int raw,
                     int direction, int currentModule) {
    const bool shelf = scale == Scale::BandQ && IsShelfQ(addr);
    const int stepped = StepValue(scale, raw, direction, currentModule, store);
    Formatted f = FormatValue(scale, stepped, shelf);
    if (scale == Scale::BandGain) {
        // The limit works on the value FormatValue returned, not on the stepped input.
        const int limited = ClampAuxGain(addr, f.Raw, currentModule, store);
        if (limited != f.Raw) {
            // Formatting again only when the limit moved the value; shelf is only ever true for
            // BandQ, so nothing is lost.
            f = FormatValue(scale, limited);
        }
    }
    return f;
}

Shown DisplayValue(const ParameterStore& store, Scale scale, ModuleAddr addr, int raw) {
    switch (scale) {
    case Scale::BandQ: {
        // The value shown is read from the store at addr, not from raw.
        const int stored = store.UiValue(addr);
        Shown s{FormatValue(scale, std::min(stored, QTopPeak), IsShelfQ(addr))};
        // Only a stored Q above QTopPeak asks the editor mirror to take QTopPeak.
        if (stored > QTopPeak) {
            s.Fix = StoreFix::EditorMirror;
            s.FixValue = QTopPeak;
        }
        return s;
    }
    case Scale::AuxBoost:
    case Scale::AuxCut: {
        // Every AUX limit asks both mirrors for its formatted value, even when it is unchanged.
        Shown s{FormatValue(scale, raw), StoreFix::BothMirrors};
        s.FixValue = s.Raw;
        return s;
    }
    default:
        return {FormatValue(scale, raw)};
    }
}

VolumeOrder KeepVolumeOrder(VolumeKind changed, int normal, int start, int maximum,
                            bool refreshing) {
    VolumeOrder v{normal, start, maximum, 0};
    // During a refresh the sliders keep the values they got; only Pane is set.
    if (!refreshing) {
        if (changed == VolumeKind::Normal || changed == VolumeKind::Maximum) {
            // A lowered maximum pulls start and normal down with it: a maximum of 40 with normal
            // 50 and start 45 gives 40 for both. A changed normal only checks normal against the
            // maximum, and a changed start only checks start.
            if (changed == VolumeKind::Maximum && v.Start > v.Maximum) {
                v.Start = v.Maximum;
            }
            if (v.Normal > v.Maximum) {
                v.Normal = v.Maximum;
            }
        } else if (v.Start > v.Maximum) {
            v.Start = v.Maximum;
        }
    }
    // Pane is set after the ordering, so it shows the corrected value of the changed slider.
    switch (changed) {
    case VolumeKind::Normal:
        v.Pane = v.Normal;
        break;
    case VolumeKind::Start:
        v.Pane = v.Start;
        break;
    case VolumeKind::Maximum:
        v.Pane = v.Maximum;
        break;
    }
    return v;
}

} // namespace dq5
