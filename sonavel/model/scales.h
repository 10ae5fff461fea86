#pragma once
// Value scales: raw parameter values to display text and back.

#include "sonavel/model/address.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dq5 {

inline constexpr int FreqSteps = 362; // frequency positions 0..361
inline constexpr int QSteps = 101;    // Q indices 0..100

// Frequency of each position in hertz, and its text ("19.7", "1000").
extern const std::array<double, FreqSteps> FreqValue;
extern const std::array<std::string_view, FreqSteps> FreqText;
extern const std::array<std::string_view, QSteps> QText;
// The numbers written in QText ("0.40" -> 0.4f), as the response math reads them.
extern const std::array<float, QSteps> QValue;
extern const std::array<std::string_view, 41> RatioText;
extern const std::array<std::string_view, 8> ReleaseText;
extern const std::array<std::string_view, 20> AttackText;

struct NamePair {
    std::string_view Chinese;
    std::string_view English;
};
extern const std::array<NamePair, 6> InputNames;

// Scales that the conversions below know by number (the control's Hint).
namespace scale {
inline constexpr int ListItem = 1;
inline constexpr int BandFreq = 2;
inline constexpr int BandGain = 3;
inline constexpr int BandQ = 4;
inline constexpr int FreqPane = 6;
inline constexpr int SubFreqPane = 7;
inline constexpr int AuxBoost = 27;
inline constexpr int AuxCut = 28;
} // namespace scale

inline constexpr int AuxModule = 21; // the AUX page's module

inline constexpr int QTopPeak = 100; // Q range of bypass and peak bands
inline constexpr int QTopShelf = 24; // Q range of shelf bands

struct ScaleRange {
    int Low = 0;
    int High = 0;
};

// Clamping bounds of a scale; nullopt for scales without bounds (0 and unknown).
// `shelfQ` selects the shelf range of scale 4.
std::optional<ScaleRange> RangeOf(int scale, bool shelfQ = false);

struct Formatted {
    std::string Text;
    int Raw = 0; // the clamped raw value
};

// Display text and clamped value of `raw` on `scale`. Scale 1 (list items) and
// unknown scales give the (clamped) number as text. Text is locale independent.
Formatted FormatValue(int scale, int raw, bool shelfQ = false);

// Raw value for a typed number on `scale` (not clamped; scale 4 may give 101).
// Scales without a conversion keep the number, truncated toward zero and
// saturated to the int range.
int ParseValue(int scale, double number);

// Keeps "-", "." and digits, in order.
std::string CleanNumberText(std::string_view text);

// The number in typed text after CleanNumberText; nullopt when nothing is left
// or the rest does not read as a number ("-", "1.2.3", "--4").
std::optional<double> ReadTypedNumber(std::string_view text);

inline constexpr int NoEqParam = 255;
// point * 256 + param for an equaliser or filter address, or NoEqParam.
int EqParamOf(ModuleAddr addr);

// True when `qAddr` is a shelf-band Q (parameter 4), whose range is 0..24.
bool IsShelfQ(ModuleAddr qAddr);

} // namespace dq5
