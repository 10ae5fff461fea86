#pragma once
// Value scales: raw parameter values to display text and back.

#include "sonavel/model/address.h"

#include <array>
#include <cstdint>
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

// The value scales; each value is the scale's number in the binding tables.
enum class Scale : std::uint8_t {
    None = 0,                 // values the scales do not handle (master-volume panes)
    ListItem = 1,             // band mode and dynamic type lists: the item of the index
    BandFreq = 2,             // band frequency edits
    BandGain = 3,             // band gain edits
    BandQ = 4,                // band Q edits
    FreqPane = 6,             // frequency panes
    SubFreqPane = 7,          // frequency panes of the subwoofer outputs
    MixLevel = 8,             // mix level panes, echo repeat, echo R pre-delay (%)
    Level = 9,                // effect, direct and output level panes
    EchoRTime = 10,           // echo R time (%)
    DelayTime = 11,           // echo delay time, reverb pre-delay (2 ms steps)
    ReverbTime = 12,          // reverb time (62.5 ms steps)
    LimiterLevel = 14,        // output limiter level (dBu)
    Ratio = 15,               // compressor and limiter ratio
    Release = 16,             // release, as a multiple of the attack
    Attack = 17,              // attack (ms)
    OutputDelay = 18,         // output delays (0.1 ms steps)
    DynThreshold = 20,        // dynamic equaliser threshold (dBu)
    Pitch = 21,               // music pitch
    InputGain = 22,           // music and microphone input gain
    FeedbackSuppression = 23, // microphone feedback suppression
    GateLevel = 24,           // microphone noise gate level (dBu)
    CompressorLevel = 25,     // microphone compressor level (dB)
    EchoPreDelay = 26,        // echo pre-delay (ms)
    AuxBoost = 27,            // AUX maximum boost edits
    AuxCut = 28,              // AUX maximum cut edits
    SubMixLevel = 29,         // music mix level pane of the subwoofer outputs
};

// The scale a table's number names; nullopt for numbers no scale has.
std::optional<Scale> ScaleFromNumber(int number);
constexpr int NumberOf(Scale s) {
    return static_cast<int>(s);
}

inline constexpr int AuxModule = 21; // the AUX page's module

inline constexpr int QTopPeak = 100; // Q range of bypass and peak bands
inline constexpr int QTopShelf = 24; // Q range of shelf bands

struct ScaleRange {
    int Low = 0;
    int High = 0;
};

// Clamping bounds of a scale; nullopt for Scale::None.
// `shelfQ` selects the shelf range of BandQ.
std::optional<ScaleRange> RangeOf(Scale scale, bool shelfQ = false);

struct Formatted {
    std::string Text;
    int Raw = 0; // the clamped raw value
};

// Display text and clamped value of `raw` on `scale`. List items and Scale::None
// give the (clamped) number as text. Text is locale independent.
Formatted FormatValue(Scale scale, int raw, bool shelfQ = false);

// Raw value for a typed number on `scale` (not clamped; BandQ may give 101).
// Scales without a conversion keep the number, truncated toward zero and
// saturated to the int range.
int ParseValue(Scale scale, double number);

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
