// The curve points of a channel loaded from its module, and its summed curve.
#include "sonavel/eq/eq_points.h"

#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"

#include <algorithm>

namespace dq5 {

namespace {

constexpr int SystemModule = 30;
constexpr int LowestCurveFreq = 0;
constexpr int BypassLowPassRaw = 360;
constexpr int GainRawMax = 180;

// Stored values come from files and the processor as well as from the editor:
// keep every table look-up inside its table.
float FrequencyAt(HighLowData raw) {
    return static_cast<float>(
        FreqValue[static_cast<std::size_t>(std::clamp(raw, 0, FreqSteps - 1))]);
}

float QAt(HighLowData raw) {
    return QValue[static_cast<std::size_t>(std::clamp(raw, 0, QSteps - 1))];
}

// dB of a gain step; limited to the editor's range so a stray value still gives
// a finite curve.
float GainAt(HighLowData raw) {
    return static_cast<float>(std::clamp(raw, 0, GainRawMax)) / 5.0f - 24.0f;
}

// A filter type as the processor can hold it (16 bits), so the code cannot overflow.
HighLowData TypeAt(HighLowData raw) {
    return std::clamp(raw, 0, 0xFFFF);
}

void LoadBand(EQPoint& p, int module, int band, const HighLowData* row) {
    auto value = [&](int k) { return row[EqSlot(module, band, k)]; };
    const HighLowData mode = value(0);
    p.Code = mode;
    p.Frequency = FrequencyAt(value(1));
    p.Gain = GainAt(value(2));
    const bool shelf = mode == BandLowShelf || mode == BandHighShelf;
    p.Q = QAt(value(shelf ? 4 : 3));
}

void LoadFilters(EQPointTable& table, int bands, const ChannelLayout& layout,
                 const HighLowData* row) {
    EQPoint& hp = table.Points[static_cast<std::size_t>(bands)];
    const HighLowData hpRaw = row[layout.HighPassSlot + 1];
    hp.Code = HighPassCode + TypeAt(row[layout.HighPassSlot]);
    if (hpRaw == LowestCurveFreq) {
        hp.Code = HighPassCode; // at the bottom of the scale the filter is off
        hp.Frequency = 19.7f;
    } else {
        hp.Frequency = FrequencyAt(hpRaw);
    }
    hp.Gain = 0;

    EQPoint& lp = table.Points[static_cast<std::size_t>(bands) + 1];
    const HighLowData lpRaw = row[layout.LowPassSlot + 1];
    lp.Code = LowPassCode + TypeAt(row[layout.LowPassSlot]);
    if (lpRaw >= BypassLowPassRaw) {
        lp.Code = LowPassCode; // at the top of the scale the filter is off
    }
    lp.Frequency = FrequencyAt(lpRaw);
    lp.Gain = 0;
}

} // namespace

ChannelLayout ChannelLayoutOf(int module) {
    ChannelLayout l;
    if (module < 0 || module > 24) {
        return l;
    }
    l.Bands = EqBands[static_cast<std::size_t>(module)];
    // Module 1 (music bank B) holds bands only; 2, 21 and 22..24 have no filters.
    l.HighPassSlot = HighPassSlot(module);
    if (l.HasFilters()) {
        l.LowPassSlot = l.HighPassSlot + 2;
    }
    return l;
}

int LoadEQPoints(EQPointTable& table, int band, int module, const HighLowData* row, AuxBands aux) {
    if (module == SystemModule) {
        return 0;
    }
    const ChannelLayout layout = ChannelLayoutOf(module);
    if (layout.Bands == 0 || row == nullptr) {
        return -1;
    }
    const int bands = layout.Bands;
    if (layout.HasFilters() && (band >= bands - 1 || band == AllPoints)) {
        LoadFilters(table, bands, layout, row);
    }
    for (int i = 0; i < bands; ++i) {
        if (band == AllPoints || band == i) {
            LoadBand(table.Points[static_cast<std::size_t>(i)], module, i, row);
        }
    }
    if (module == AuxModule) {
        const int hiddenFirst = aux == AuxBands::Upper ? 0 : 3;
        for (int i = hiddenFirst; i < hiddenFirst + 3; ++i) {
            table.Points[static_cast<std::size_t>(i)].Code = BandBypass;
        }
    }
    return (bands - 1) + 100 * (layout.HasFilters() ? 2 : 0);
}

int LoadEQPoints(EQPointTable& table, int band, int module, const ParameterStore& store,
                 AuxBands aux) {
    return LoadEQPoints(table, band, module, store.UiRow(module), aux);
}

void EQPointTable::Compute(int band, int lastPoint) {
    lastPoint = std::min(lastPoint, EqPointRoom - 1);
    for (int i = 0; i <= lastPoint; ++i) {
        if (band != AllPoints && band != i) {
            continue;
        }
        EQPoint& p = Points[static_cast<std::size_t>(i)];
        PointResponse(p.Response, static_cast<int>(RoundHalfEven(p.Frequency)), p.Code, p.Q,
                      p.Gain);
    }
}

void ChannelResponse(const EQPointTable& table, int lastPoint, int module, EqCurve& out) {
    out.fill(0.0f);
    lastPoint = std::min(lastPoint, EqPointRoom - 1);
    for (int i = 0; i <= lastPoint; ++i) {
        const EQPoint& p = table.Points[static_cast<std::size_t>(i)];
        if (module == AuxModule && p.Code == BandBypass) {
            continue;
        }
        for (std::size_t j = 0; j < out.size(); ++j) {
            out[j] += p.Response[j];
        }
    }
}

int ChannelCurve(int module, const HighLowData* row, EqCurve& out, AuxBands aux) {
    EQPointTable table;
    const int loaded = LoadEQPoints(table, AllPoints, module, row, aux);
    if (module == SystemModule || loaded < 0) {
        out.fill(0.0f);
        return -1;
    }
    const int last = LastPointOf(loaded);
    table.Compute(AllPoints, last);
    ChannelResponse(table, last, module, out);
    return last;
}

} // namespace dq5
