// Tests of the value scales and their texts.
#include "sonavel/model/scales.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>
#include <string>

namespace dq5 {
namespace {

// Independent of the compile-time table: std::pow and decimal rounding.
double ReferenceFrequency(int i) {
    // At i = 204 the value is 1000, and it doubles every 36 steps; for example, i = 240 gives
    // 2000.
    const double v = 1000.0 * std::pow(2.0, (i - 204) / 36.0);
    // The unit keeps three significant digits. Near 19.7, floor(log10) is 1, so the unit is 0.1;
    // near 20200 it is 4, so the unit is 100.
    const double unit = std::pow(10.0, std::floor(std::log10(v)) - 2);
    // The result is rounded to a multiple of the unit, but as a double it can still carry binary
    // error, which is why the caller compares with a tolerance.
    return std::round(v / unit) * unit;
}

// Positions 24 and 81..84 are skipped here because they do not follow the formula; KnownEntries
// pins their exact values instead.
TEST(FreqTable, FollowsTheOctaveFormulaExceptTheMarkedPositions) {
    for (int i = 0; i < FreqSteps; ++i) {
        if (i == 24 || (i >= 81 && i <= 84)) {
            continue;
        }
        // A relative tolerance of 1e-9 of the value absorbs the rounding error from pow and the
        // multiplication by the unit.
        EXPECT_NEAR(FreqValue[i], ReferenceFrequency(i), 1e-9 * FreqValue[i]) << "position " << i;
    }
}

// One pinned table position: its index, the exact double and the exact text.
struct FreqCase {
    int index;
    double value;
    const char* text;
};

// The rows cover both ends of the table, every exception to the formula, and the switch at 204
// from one decimal ("981.0") to none ("1000").
TEST(FreqTable, KnownEntries) {
    const FreqCase cases[] = {
        {0, 19.7, "19.7"},       {1, 20.1, "20.1"},       {2, 20.5, "20.5"},
        {3, 20.9, "20.9"},       {24, 31.3, "31.3"},      {81, 94.0, "94.0"},
        {82, 95.0, "95.0"},      {83, 97.0, "97.0"},      {84, 99.0, "99.0"},
        {85, 101.0, "101.0"},    {203, 981.0, "981.0"},   {204, 1000.0, "1000"},
        {360, 20200.0, "20200"}, {361, 20600.0, "20600"},
    };
    for (const auto& c : cases) {
        // This is exact equality on doubles, so the table must hold the same double the literal
        // gives.
        EXPECT_EQ(FreqValue[c.index], c.value) << c.index;
        EXPECT_EQ(FreqText[c.index], c.text) << c.index;
    }
}

// For every position, the text must parse back to the value, must contain a point exactly when the
// value is below 1000, and the values must rise strictly.
TEST(FreqTable, TextReadsAsTheValueWithOneDecimalBelow1000) {
    for (int i = 0; i < FreqSteps; ++i) {
        const std::string text(FreqText[i]);
        EXPECT_EQ(std::stod(text), FreqValue[i]) << i;
        const bool hasPoint = text.find('.') != std::string::npos;
        EXPECT_EQ(hasPoint, FreqValue[i] < 1000.0) << text;
        if (hasPoint) {
            // The size minus the point's index equals 2 only when exactly one character follows
            // the point.
            EXPECT_EQ(text.size() - text.find('.'), 2u) << text;
        }
        if (i > 0) {
            // Strict increase also rules out two positions with the same frequency.
            EXPECT_GT(FreqValue[i], FreqValue[i - 1]) << i;
        }
    }
}

TEST(QTable, ValuesAreTheNumbersOfTheTexts) {
    for (int i = 0; i < QSteps; ++i) {
        // The expected value is read with stof, so it is compared as a float, matching the
        // precision of QValue.
        EXPECT_EQ(QValue[i], std::stof(std::string(QText[i]))) << QText[i];
    }
    // Index 16 reads "1.00" and index 100 reads "128.00"; ParseValue maps the typed numbers 1 and
    // 128 to these same positions.
    EXPECT_EQ(QText[16], "1.00");
    EXPECT_EQ(QText[100], "128.00");
}

// The scale the tables below call by its number.
Scale S(int number) {
    // An unknown number fails the current test but returns Scale::None, so the caller can go on
    // without dereferencing an empty optional.
    const std::optional<Scale> s = ScaleFromNumber(number);
    EXPECT_TRUE(s.has_value()) << number;
    return s.value_or(Scale::None);
}

TEST(ScaleFromNumber, KnowsTheScalesInUseOnly) {
    // Every number in use must map to a scale, and NumberOf must give the same number back; the
    // numbers in the second list must not map to any scale.
    for (int n : {0, 1, 2, 3, 4, 6, 7, 12, 14, 18, 20, 29}) {
        ASSERT_TRUE(ScaleFromNumber(n).has_value()) << n;
        EXPECT_EQ(NumberOf(*ScaleFromNumber(n)), n);
    }
    for (int n : {-1, 5, 13, 19, 30, 255}) {
        EXPECT_FALSE(ScaleFromNumber(n).has_value()) << n;
    }
}

// scale is the number passed to S; clamped is the Raw that FormatValue reports after forcing the
// input into the scale's range.
struct FormatCase {
    int scale;
    int raw;
    const char* text;
    int clamped;
};

TEST(FormatValue, TextAndClamp) {
    // Text always describes the clamped value. On scale 3, raw 120 is 0.0dB and each step is 0.2
    // dB, so 180 gives (180 - 120) * 0.2 = 12.0dB, and 200 also reads "12.0dB" with Raw 180. Scale
    // 0 passes any raw through unclamped (-12345). Scale 27 raises raw 0 to 120, so its range
    // starts above 0.
    const FormatCase cases[] = {
        {3, 120, "0.0dB", 120},   {3, 0, "-24.0dB", 0},
        {3, 180, "12.0dB", 180},  {3, 200, "12.0dB", 180},
        {3, 119, "-0.2dB", 119},  {3, -5, "-24.0dB", 0},
        {2, 204, "1000Hz", 204},  {2, 0, "19.7Hz", 0},
        {2, 400, "20200Hz", 360}, {6, 361, "20200Hz", 360},
        {7, 200, "303.0Hz", 142}, {4, 16, "1.00", 16},
        {4, 130, "128.00", 100},  {8, 400, "400%", 400},
        {9, 401, "400", 400},     {10, 0, "-50%", 0},
        {10, 100, "50%", 100},    {11, 250, "500ms", 250},
        {12, 80, "5000ms", 80},   {12, 1, "63ms", 1},
        {12, 3, "188ms", 3},      {14, 0, "-16dBu", 0},
        {15, 40, "100", 40},      {15, 27, "12", 27},
        {16, 0, "Atk x 2", 0},    {17, 0, "0.5ms", 0},
        {17, 19, "400ms", 19},    {18, 500, "50.0ms", 500},
        {18, 7, "0.7ms", 7},      {20, 0, "-60dBu", 0},
        {21, 0, "-7", 0},         {21, 14, "7", 14},
        {22, 0, "-10.0dB", 0},    {22, 21, "0.5dB", 21},
        {22, 19, "-0.5dB", 19},   {23, 9, "4", 4},
        {24, 60, "-30dBu", 60},   {25, 0, "-34dB", 0},
        {26, 250, "250ms", 250},  {27, 0, "0.0dB", 120},
        {27, 181, "12.0dB", 180}, {28, 0, "-12.0dB", 60},
        {28, 121, "0.0dB", 120},  {29, 200, "400%", 200},
        {1, 9, "3", 3},           {0, -12345, "-12345", -12345},
    };
    for (const auto& c : cases) {
        const Formatted f = FormatValue(S(c.scale), c.raw);
        EXPECT_EQ(f.Text, c.text) << "scale " << c.scale << " raw " << c.raw;
        EXPECT_EQ(f.Raw, c.clamped) << "scale " << c.scale << " raw " << c.raw;
    }
}

// With the third argument true, BandQ is capped at 24, whose text is "1.60"; with false, 30 stays
// 30.
TEST(FormatValue, ShelfQClampsTo24) {
    EXPECT_EQ(FormatValue(Scale::BandQ, 30, true).Raw, 24);
    EXPECT_EQ(FormatValue(Scale::BandQ, 30, true).Text, "1.60");
    EXPECT_EQ(FormatValue(Scale::BandQ, 30, false).Raw, 30);
}

TEST(FormatValue, EveryRawValueOfEveryScaleKeepsItsValueAndUnit) {
    // Indexed by scale number, 0..29, to match the loop below; scales left as null get no unit
    // check.
    const char* unit[30] = {};
    for (int s : {2, 6, 7}) {
        unit[s] = "Hz";
    }
    for (int s : {3, 22, 25, 27, 28}) {
        unit[s] = "dB";
    }
    for (int s : {14, 20, 24}) {
        unit[s] = "dBu";
    }
    for (int s : {8, 10, 29}) {
        unit[s] = "%";
    }
    for (int s : {11, 12, 17, 18, 26}) {
        unit[s] = "ms";
    }
    // Starting at 1 leaves scale 0 out. Numbers with no scale, or scales with no range, are
    // skipped.
    for (int s = 1; s < 30; ++s) {
        const std::optional<Scale> scale = ScaleFromNumber(s);
        const auto range = scale ? RangeOf(*scale) : std::nullopt;
        if (!range) {
            continue;
        }
        // Every raw value in the inclusive range must come back unchanged and give non-empty text.
        for (int raw = range->Low; raw <= range->High; ++raw) {
            const Formatted f = FormatValue(*scale, raw);
            EXPECT_EQ(f.Raw, raw);
            ASSERT_FALSE(f.Text.empty());
            if (unit[s] != nullptr) {
                const std::string u = unit[s];
                // This is an ASSERT so that the substr and the index size - u.size() - 1 below
                // never run on text no longer than the unit.
                ASSERT_GT(f.Text.size(), u.size());
                EXPECT_EQ(f.Text.substr(f.Text.size() - u.size()), u) << f.Text;
                // The unit follows the last digit directly.
                const char last = f.Text[f.Text.size() - u.size() - 1];
                EXPECT_TRUE(last >= '0' && last <= '9') << f.Text;
            }
        }
    }
}

// What the user sees, typed back, is the same raw value.
TEST(ParseValue, RoundTripsTheEditableScales) {
    // Scales 27 and 28 start at 120 and 60 because FormatValue raises anything lower to those
    // values, so lower raws could not round-trip.
    const struct {
        int scale;
        int low;
        int high;
    } editable[] = {{2, 0, 360},    {3, 0, 180},   {4, 0, 100},
                    {27, 120, 180}, {28, 60, 120}, {22, 0, 40}};
    for (const auto& e : editable) {
        // The formatted text includes the unit (for example "1000Hz"), so ReadTypedNumber has to
        // strip it before ParseValue gets a number.
        for (int raw = e.low; raw <= e.high; ++raw) {
            const std::string text = FormatValue(S(e.scale), raw).Text;
            const auto number = ReadTypedNumber(text);
            ASSERT_TRUE(number.has_value()) << text;
            EXPECT_EQ(ParseValue(S(e.scale), *number), raw) << "scale " << e.scale << " " << text;
        }
    }
}

// One typed number on a scale and the raw value ParseValue must return for it.
struct ParseCase {
    int scale;
    double number;
    int raw;
};

TEST(ParseValue, Cases) {
    // Scale 2 picks the nearest table position, is held to 0..360, and sends a tie to the lower
    // position. Scales 27 and 28 count 0.2 dB steps from 120 (6 dB → 150, -6 dB → 90). Scale 22
    // uses 20 + 2 × dB (2.5 → 25, -10 → 0). Scale 3 is not clamped when parsing (-30 stays -30),
    // and scale 9 truncates toward zero (±3.7 → ±3). Huge inputs saturate at INT_MAX or INT_MIN
    // instead of overflowing.
    const ParseCase cases[] = {
        {2, 1000, 204},      {2, 20, 1},    {2, 30000, 360}, {2, 19.9, 0},
        {2, 0, 0},           {2, -5, 0},    {2, 20200, 360}, {2, 20500, 360},
        {2, 20.3, 1},    // tie between 20.1 and 20.5 goes to the lower
        {2, 19900, 359}, // nearer to 19800 than to 20200
        {2, 31.3, 24},       {2, 95, 82},   {3, 0.5, 122},   {3, -0.5, 118},
        {3, 1, 125},         {3, 0.1, 120}, {3, 0.3, 122},   {3, -30, -30},
        {3, 1e12, INT_MAX},  {27, 6, 150},  {28, -6, 90},    {4, 1, 16},
        {4, 1.01, 17},       {4, 1.06, 17}, {4, 0, 0},       {4, 128, 100},
        {4, 200, 101},       {9, 3.7, 3},   {9, -3.7, -3},   {0, 1e20, INT_MAX},
        {0, -1e20, INT_MIN}, {22, 2.5, 25}, {22, -10, 0},    {22, 0, 20},
        {22, 1e12, INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseValue(S(c.scale), c.number), c.raw)
            << "scale " << c.scale << " x " << c.number;
    }
}

TEST(ParseValue, QAbove128IsClampedByTheBandRange) {
    // ParseValue gives 101 for 200 (see Cases), so only FormatValue's range brings it back to 100,
    // or to 24 for a shelf.
    EXPECT_EQ(FormatValue(Scale::BandQ, ParseValue(Scale::BandQ, 200)).Raw, 100);
    EXPECT_EQ(FormatValue(Scale::BandQ, ParseValue(Scale::BandQ, 200), true).Raw, 24);
}

// A typed input, the text CleanNumberText must leave, and the number ReadTypedNumber must read, or
// nullopt when it reads none.
struct TypedCase {
    const char* text;
    const char* clean;
    std::optional<double> number;
};

TEST(TypedText, CleanAndRead) {
    // These strings stay alive for the whole test because the cases hold c_str pointers into them.
    const std::string longDigits(400, '7');
    const std::string tinyDigits = "0." + std::string(400, '0') + "1";
    // The rows show letters and blanks removed, while digits, points and minus signs are kept even
    // in malformed order ("1.2.3", "--4", "4-"); ReadTypedNumber then refuses those. The
    // expectations also hold 400 sevens to 1e300 and a value below double range to 0.0.
    const TypedCase cases[] = {
        {"1k2", "12", 12.0},
        {"abc", "", std::nullopt},
        {"-", "-", std::nullopt},
        {"1.2.3", "1.2.3", std::nullopt},
        {"--4", "--4", std::nullopt},
        {"12.5Hz", "12.5", 12.5},
        {"-0.5dB", "-0.5", -0.5},
        {".5", ".5", 0.5},
        {"5.", "5.", 5.0},
        {" 1 000 ", "1000", 1000.0},
        {"4-", "4-", std::nullopt},
        {"", "", std::nullopt},
        {longDigits.c_str(), longDigits.c_str(), 1e300},
        {tinyDigits.c_str(), tinyDigits.c_str(), 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanNumberText(c.text), c.clean) << c.text;
        EXPECT_EQ(ReadTypedNumber(c.text), c.number) << c.text;
    }
}

struct EqParamCase {
    int module;
    int slot;
    int expected; // point * 256 + param, or NoEqParam
};

// The point goes in the high byte and the parameter in the low byte; for example, P(15, 0) = 3840
// and P(14, 4) = 3588.
constexpr int P(int point, int param) {
    return point * 256 + param;
}

TEST(EqParamOf, EveryRule) {
    // On module 0, the slot pairs 4,5 and 6,7 each map to one filter point. Band slots map to
    // (band, parameter) consistently with EqSlot: 0/84 is band 14 parameter 4. Slots between runs
    // give either NoEqParam or point 0 parameter 0, depending on the module. Modules 4 and 9,
    // which the remap targets, have no EQ parameter.
    const EqParamCase cases[] = {
        // music: filters are points 15 and 16
        {0, 4, P(15, 0)},
        {0, 5, P(15, 0)},
        {0, 6, P(16, 0)},
        {0, 7, P(16, 0)},
        {0, 12, P(0, 2)},
        {0, 84, P(14, 4)},
        {0, 85, NoEqParam},
        {0, 9, NoEqParam},
        {0, 0, NoEqParam},
        // dynamic equaliser: ten-slot bands, anything else point 0 parameter 0
        {2, 2, P(0, 0)},
        {2, 6, P(0, 4)},
        {2, 14, P(1, 2)},
        {2, 26, P(2, 4)},
        {2, 1, P(0, 0)},
        {2, 9, P(0, 0)},
        {2, 30, P(0, 0)},
        // microphone
        {3, 9, P(20, 0)},
        {3, 10, P(20, 0)},
        {3, 11, P(21, 0)},
        {3, 12, P(21, 0)},
        {3, 14, NoEqParam},
        {3, 15, P(0, 0)},
        {3, 114, P(19, 4)},
        // echo and reverb
        {5, 9, P(7, 0)},
        {5, 12, P(8, 0)},
        {5, 14, P(0, 0)},
        {5, 13, NoEqParam},
        {7, 6, P(7, 0)},
        {7, 9, P(8, 0)},
        {7, 11, P(0, 0)},
        // outputs
        {8, 16, P(10, 0)},
        {8, 17, P(10, 0)},
        {8, 18, P(11, 0)},
        {8, 19, P(11, 0)},
        {8, 20, NoEqParam},
        {8, 21, P(0, 0)},
        {8, 70, P(9, 4)},
        // recording
        {20, 12, P(3, 0)},
        {20, 15, P(4, 0)},
        {20, 17, P(0, 0)},
        {20, 31, P(2, 4)},
        // AUX
        {21, 0, NoEqParam},
        {21, 1, P(0, 0)},
        {21, 30, P(5, 4)},
        {21, 31, NoEqParam},
        // hint equaliser
        {22, 0, P(0, 0)},
        {22, 1, P(0, 0)},
        {22, 25, P(4, 4)},
        // modules only reached through the remap, and the rest
        {4, 20, NoEqParam},
        {9, 21, NoEqParam},
        {25, 0, NoEqParam},
        {30, 2, NoEqParam},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EqParamOf(MakeAddr(c.module, c.slot)), c.expected) << c.module << "/" << c.slot;
    }
    // Addresses outside the store, as in the store tests, give NoEqParam.
    EXPECT_EQ(EqParamOf(-1), NoEqParam);
    EXPECT_EQ(EqParamOf(MakeAddr(31, 0)), NoEqParam);
}

} // namespace
} // namespace dq5
