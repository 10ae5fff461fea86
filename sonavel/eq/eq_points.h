#pragma once
// The curve points of one channel (EQ bands, then its high-pass and low-pass
// filters), loaded from a module's parameters, and the channel's summed curve.

#include "sonavel/eq/filter_response.h"
#include "sonavel/model/address.h"

#include <array>
#include <cstdint>

namespace dq5 {

class ParameterStore;

inline constexpr int EqPointRoom = 22; // up to 20 bands plus the two filter points
inline constexpr int AllPoints = 100;  // `band` argument meaning every point

struct EQPoint {
    std::int32_t Code = BandBypass; // band mode, or 100/200 + filter type
    float Frequency = 0;            // Hz
    float Gain = 0;                 // dB; 0 for filter points
    float Q = 0;                    // Q of a peak, slope of a shelf
    EqCurve Response{};             // dB at each grid position, as last computed
};

// Where a displayable module keeps its curve parameters.
struct ChannelLayout {
    int Bands = 0;         // 0: the module has no curve
    int HighPassSlot = -1; // type slot; the frequency is the next slot. -1: no filters
    int LowPassSlot = -1;
    bool HasFilters() const { return HighPassSlot >= 0; }
};
ChannelLayout ChannelLayoutOf(int module);

// The auxiliary EQ (module 21) shows three of its six bands at a time.
enum class AuxBands { Lower, Upper };

// Packs and unpacks the loader's result: (last band index) + 100 * filter points.
constexpr int LastBandOf(int loaded) {
    return loaded % 100;
}
constexpr int FilterPointsOf(int loaded) {
    return loaded / 100;
}
constexpr int LastPointOf(int loaded) {
    return LastBandOf(loaded) + FilterPointsOf(loaded);
}

struct EQPointTable {
    std::array<EQPoint, EqPointRoom> Points{};

    // Recomputes the responses of the points 0..lastPoint (every one for
    // AllPoints, otherwise only point `band`).
    void Compute(int band, int lastPoint);
};

// Fills the point table from a module's row of 165 values. `band` is one point
// (0..21) or AllPoints; the filter points are reloaded with the last band and
// with AllPoints. Returns (B - 1) + 100 * F (B bands, F = 2 with filters,
// otherwise 0); 0 for module 30 and -1 for a module without a curve, leaving
// the table alone in both cases.
int LoadEQPoints(EQPointTable& table, int band, int module, const HighLowData* row,
                 AuxBands aux = AuxBands::Lower);

// The same from the editor mirror.
int LoadEQPoints(EQPointTable& table, int band, int module, const ParameterStore& store,
                 AuxBands aux = AuxBands::Lower);

// Sum of the responses of points 0..lastPoint; on the auxiliary EQ only the
// points whose code is not 0.
void ChannelResponse(const EQPointTable& table, int lastPoint, int module, EqCurve& out);

// Loads, computes and sums a whole channel from a module's row, for drawing a
// curve outside the editor. Returns the last point, or -1 (and a flat curve)
// for a module without a curve.
int ChannelCurve(int module, const HighLowData* row, EqCurve& out, AuxBands aux = AuxBands::Lower);

} // namespace dq5
