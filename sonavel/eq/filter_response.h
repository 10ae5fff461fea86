#pragma once
// Display response of one EQ band or high/low-pass filter on the curve grid.
//
// Every filter is designed at a fixed normalised frequency, evaluated on a
// linear prototype axis (optionally stretched) and laid onto the logarithmic
// grid centred on the point's frequency. It approximates the processor's
// filters for drawing; it is not their exact response.

#include <array>
#include <cstdint>
#include <string_view>

namespace dq5 {

inline constexpr int CurvePoints = 462;                 // grid steps N; positions 0..N
inline constexpr double DecadeSpan = 3.380211241711606; // log10(2400): 10 Hz .. 24 kHz
inline constexpr int GridPositions = CurvePoints + 1;

// Response in dB at each grid position.
using EqCurve = std::array<float, GridPositions>;

// Point codes: band modes 0..3, high-pass 100 + type, low-pass 200 + type.
inline constexpr std::int32_t BandBypass = 0;
inline constexpr std::int32_t BandPeak = 1;
inline constexpr std::int32_t BandLowShelf = 2;
inline constexpr std::int32_t BandHighShelf = 3;
inline constexpr std::int32_t HighPassCode = 100;
inline constexpr std::int32_t LowPassCode = 200;

inline constexpr int FilterTypeCount = 13;
// Items of every high-pass and low-pass type box, by type index.
extern const std::array<std::string_view, FilterTypeCount> FilterTypeNames;

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double x);

// Grid position of a frequency in hertz (> 0); may lie outside 0..N.
int GridIndex(double hertz);

// Writes the point's response into `out`. `frequency` is in hertz (clamped to at
// least 10), only the low byte of `code` is used, `q` is the Q of a peaking band
// or the slope of a shelf, `gain` in dB (bands only).
void PointResponse(EqCurve& out, int frequency, std::int32_t code, float q, float gain);

} // namespace dq5
