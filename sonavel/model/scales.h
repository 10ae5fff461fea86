#pragma once
// Value scales: raw parameter values to display text and back.

#include "sonavel/model/address.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dq5 {

class ParameterStore;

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

// The Q address a band's Q edit stands for now (shelf or peak Q), from the band
// mode in UiMirror. Addresses that are not a Q are returned unchanged.
ModuleAddr QAddress(const ParameterStore& store, ModuleAddr addr);

// True when `qAddr` is a shelf-band Q (parameter 4), whose range is 0..24.
bool IsShelfQ(ModuleAddr qAddr);

// One key or spin step on `scale`: direction +1 (up, right), -1 (down, left),
// 0 none. Only the band scales 2, 3, 4, 27, 28 step; the result is not clamped.
// On the AUX page (currentModule 21) a gain step is the AUX gain setting + 1.
int StepValue(int scale, int raw, int direction, int currentModule, const ParameterStore& store);

inline constexpr int AuxModule = 21;

// On the AUX page, limits an AUX band gain (module 21 slots 3, 8, .., 28) to its
// cut and boost limits held in UiMirror. Anything else is returned unchanged.
int ClampAuxGain(ModuleAddr addr, int raw, int currentModule, const ParameterStore& store);

// A user entry on an edit of `scale` at `addr` (already the Q address for Q edits):
// step, clamp (shelf range for shelf Qs), AUX gain limits.
Formatted EnterValue(const ParameterStore& store, int scale, ModuleAddr addr, int raw,
                     int direction, int currentModule);

// Display only (page refresh): scale 4 shows the Q stored in UiMirror at `addr`,
// lowering a stored value above 100 to 100 there first; scales 27 and 28 write
// the clamped value into both mirrors so out-of-range limits get corrected.
// Every other scale is plain FormatValue.
Formatted DisplayValue(ParameterStore& store, int scale, ModuleAddr addr, int raw);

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
