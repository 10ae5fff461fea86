#pragma once
// Magnitude of standard second-order sections at a real sample rate, on the
// display grid's frequencies: the yardstick for comparing two sets of filters.

#include "sonavel/eq/filter_response.h"

#include <array>
#include <vector>

namespace dq5 {

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
};

using DbGrid = std::array<double, GridPositions>;

// Frequency in hertz of grid position i (10 Hz at 0, 24 kHz at N).
double GridFrequency(int i);

Biquad PeakSection(double rate, double hz, double gainDb, double q);
// Shelf by its Q, or by its slope S (1: the steepest without overshoot).
Biquad ShelfSectionQ(bool low, double rate, double hz, double gainDb, double q);
Biquad ShelfSectionSlope(bool low, double rate, double hz, double gainDb, double slope);
Biquad PassSection(bool lowPass, double rate, double hz, double q);
Biquad FirstOrderPass(bool lowPass, double rate, double hz);

// The sections of high-/low-pass filter type t (0..12, the FilterTypeNames order).
std::vector<Biquad> FilterTypeSections(bool lowPass, int type, double rate, double hz);

// Adds the section's magnitude in dB (floored at -120 dB) at every grid position.
void AddSectionDb(const Biquad& s, double rate, DbGrid& out);

} // namespace dq5
