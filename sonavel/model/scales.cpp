// Value scales: raw values to display texts and back.
#include "sonavel/model/scales.h"

#include "sonavel/model/tables.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <utility>

namespace dq5 {
namespace {

// 2^x for |x| < 1 by its power series; exact enough for three significant digits.
constexpr double Exp2Fraction(double x) {
    // This computes e^(x·ln2) as the sum of y^k/k! for k up to 29. A hand-written series keeps it
    // usable in constant expressions, where std::exp cannot be used.
    constexpr double ln2 = 0.693147180559945309417232121458176568;
    const double y = x * ln2;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= y / k;
        sum += term;
    }
    return sum;
}

// A frequency position as mantissa (100..999) times 10^exponent.
struct Rounded {
    int Mantissa = 0;
    int Exponent = 0;
};

// Position i is 1000 Hz times 2^((i−204)/36), rounded to three significant digits. For i = 240: n
// = 36, one octave, rest 0, so v is 2000. The scaled value 200000 becomes 200 with Exponent 1.
constexpr Rounded PositionFrequency(int i) {
    // 36 steps per octave, position 204 is 1000 Hz.
    const int n = i - 204;
    int octaves = n / 36;
    int rest = n % 36;
    // Integer division truncates toward zero, so this turns it into a floor that keeps rest in
    // 0..35. For i = 203: n = −1 gives rest 35 and octaves −1.
    if (rest < 0) {
        rest += 36;
        --octaves;
    }
    double v = 1000.0 * Exp2Fraction(rest / 36.0);
    for (; octaves > 0; --octaves) {
        v *= 2.0;
    }
    for (; octaves < 0; ++octaves) {
        v /= 2.0;
    }
    Rounded r;
    // Starting at −2 with v·100 keeps three digits for low values. For example, 20.6 Hz gives
    // 2060, which becomes 206 with Exponent −1.
    r.Exponent = -2;
    double scaled = v * 100.0;
    while (scaled >= 1000.0) {
        scaled /= 10.0;
        ++r.Exponent;
    }
    // Positive, and std::lround is not constexpr.
    r.Mantissa = static_cast<int>(scaled + 0.5); // NOLINT(bugprone-incorrect-roundings)
    // Rounding 999.5 up gives 1000, a fourth digit, so one digit is dropped and the exponent grows
    // instead.
    if (r.Mantissa >= 1000) {
        r.Mantissa /= 10;
        ++r.Exponent;
    }
    return r;
}

constexpr int TextRoom = 8;

struct FreqTables {
    std::array<double, FreqSteps> Value{};
    std::array<std::array<char, TextRoom>, FreqSteps> Text{};
    std::array<std::size_t, FreqSteps> Length{};
};

// This writes the decimal digits of a non-negative v with no terminator and returns their count.
// The do-while makes 0 write "0".
constexpr std::size_t WriteInt(char* out, long v) {
    char digits[12]{};
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (std::size_t k = 0; k < n; ++k) {
        out[k] = digits[n - 1 - k];
    }
    return n;
}

// This is evaluated at compile time through kFreq, so the frequency tables cost nothing at
// start-up.
constexpr FreqTables BuildFreqTables() {
    FreqTables t;
    for (int i = 0; i < FreqSteps; ++i) {
        Rounded r = PositionFrequency(i);
        // Positions the processor's own scale marks differently.
        constexpr struct {
            int Index;
            int Tenths;
        } marked[] = {{24, 313}, {81, 940}, {82, 950}, {83, 970}, {84, 990}};
        for (const auto& m : marked) {
            if (m.Index == i) {
                // These are given as tenths with Exponent −1, so 313 reads as 31.3 Hz.
                r = {m.Tenths, -1};
            }
        }
        // Value in tenths of a hertz (below 1000) or whole hertz (1000 and up).
        char* out = t.Text[i].data();
        // Here tenths is Mantissa·10^(Exponent+1). For example, 206 with Exponent −1 stays 206 and
        // prints "20.6", while 500 with Exponent 0 becomes 5000 and prints "500.0".
        if (r.Exponent < 1) {
            long tenths = r.Mantissa;
            for (int e = -1; e < r.Exponent; ++e) {
                tenths *= 10;
            }
            t.Value[i] = static_cast<double>(tenths) / 10.0;
            std::size_t n = WriteInt(out, tenths / 10);
            out[n++] = '.';
            out[n++] = static_cast<char>('0' + tenths % 10);
            t.Length[i] = n;
        } else {
            // The value is Mantissa·10^Exponent, so 200 with Exponent 1 prints "2000".
            long whole = r.Mantissa;
            for (int e = 0; e < r.Exponent; ++e) {
                whole *= 10;
            }
            t.Value[i] = static_cast<double>(whole);
            t.Length[i] = WriteInt(out, whole);
        }
    }
    return t;
}

constexpr FreqTables kFreq = BuildFreqTables();

// The views point into kFreq, which has static storage, so FreqText stays valid for the whole run.
template <std::size_t... I>
constexpr std::array<std::string_view, FreqSteps> FreqTextViews(std::index_sequence<I...>) {
    return {std::string_view(kFreq.Text[I].data(), kFreq.Length[I])...};
}

// A QText entry in hundredths; every entry has two decimals.
constexpr long QHundredths(std::string_view text) {
    long hundredths = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            hundredths = hundredths * 10 + (c - '0');
        }
    }
    return hundredths;
}

} // namespace

const std::array<double, FreqSteps> FreqValue = kFreq.Value;
const std::array<std::string_view, FreqSteps> FreqText =
    FreqTextViews(std::make_index_sequence<FreqSteps>{});

namespace {
constexpr std::array<std::string_view, QSteps> kQText = {
    "0.40",  "0.42",  "0.45",  "0.47",  "0.50",  "0.53",  "0.56",   "0.59",   "0.63",   "0.67",
    "0.71",  "0.75",  "0.79",  "0.84",  "0.89",  "0.94",  "1.00",   "1.06",   "1.12",   "1.19",
    "1.26",  "1.30",  "1.40",  "1.50",  "1.60",  "1.70",  "1.80",   "1.90",   "2.00",   "2.10",
    "2.20",  "2.40",  "2.50",  "2.70",  "2.80",  "3.00",  "3.20",   "3.40",   "3.60",   "3.80",
    "4.00",  "4.20",  "4.50",  "4.80",  "5.00",  "5.30",  "5.70",   "6.00",   "6.30",   "6.70",
    "7.10",  "7.60",  "8.00",  "8.50",  "9.00",  "9.50",  "10.10",  "10.70",  "11.30",  "12.00",
    "12.70", "13.50", "14.00", "15.00", "16.00", "17.00", "18.00",  "19.00",  "20.00",  "21.00",
    "23.00", "24.00", "25.00", "27.00", "29.00", "30.00", "32.00",  "34.00",  "36.00",  "38.00",
    "40.00", "43.00", "45.00", "48.00", "51.00", "54.00", "57.00",  "60.00",  "64.00",  "68.00",
    "72.00", "76.00", "81.00", "85.00", "91.00", "96.00", "102.00", "108.00", "114.00", "121.00",
    "128.00"};

template <typename T, std::size_t... I>
constexpr std::array<T, QSteps> QNumbers(std::index_sequence<I...>) {
    // The division happens in T, so QValue gets float steps and kQExact gets double steps from the
    // same texts.
    return {(static_cast<T>(QHundredths(kQText[I])) / static_cast<T>(100))...};
}

// Exact decimal reading, so that a typed 1.06 meets "1.06" and not a float below it.
constexpr std::array<double, QSteps> kQExact = QNumbers<double>(std::make_index_sequence<QSteps>{});
} // namespace

const std::array<std::string_view, QSteps> QText = kQText;
const std::array<float, QSteps> QValue = QNumbers<float>(std::make_index_sequence<QSteps>{});

// The table sizes match RangeOf: Ratio 0..40 has 41 texts, Release 0..7 has 8 and Attack 0..19 has
// 20, so clamped indices stay inside.
const std::array<std::string_view, 41> RatioText = {
    "1.0", "1.2", "1.4",  "1.6",  "1.8",  "2.0", "2.4", "2.8", "3.2", "3.6", "4.0",
    "4.4", "4.8", "5.2",  "5.6",  "6.0",  "6.4", "6.8", "7.2", "7.6", "8.0", "8.4",
    "9.0", "9.6", "10.2", "10.8", "11.4", "12",  "13",  "14",  "15",  "16",  "17",
    "18",  "19",  "20",   "22",   "24",   "26",  "30",  "100"};

const std::array<std::string_view, 8> ReleaseText = {
    "Atk x 2", "Atk x 4", "Atk x 6", "Atk x 8", "Atk x 12", "Atk x 16", "Atk x 24", "Atk x 32"};

const std::array<std::string_view, 20> AttackText = {
    "0.5", "0.7", "1.0", "1.4", "2.0", "2.8", "4.0", "5.7", "8.0", "11",
    "16",  "23",  "32",  "45",  "64",  "90",  "100", "120", "150", "400"};

const std::array<NamePair, 6> InputNames = {{{"自动", "AUTO"},
                                             {"VOD", "VOD"},
                                             {"BGM", "BGM"},
                                             {"光纤", "OPTI"},
                                             {"蓝牙", "BLUE"},
                                             {"USB", "USB"}}};

namespace {

// "#0" of a whole number.
std::string Whole(long v) {
    return std::to_string(v);
}

// "#0.0" of a value given in tenths.
std::string Tenths(long tenths) {
    // The sign is handled separately, so −5 prints "-0.5" rather than "0.-5".
    std::string out = tenths < 0 ? "-" : "";
    const long mag = tenths < 0 ? -tenths : tenths;
    out += std::to_string(mag / 10);
    out += '.';
    out += static_cast<char>('0' + mag % 10);
    return out;
}

// "#0" of n / 2 (reverb time in steps of 62.5 ms): a half goes away from zero,
// as a printed 187.5 is commonly read as 188.
std::string HalfUp(long halves) {
    // For example, raw 3 gives 375 halves, (375 + 1) / 2 = 188, and the text "188ms".
    const long mag = halves < 0 ? -halves : halves;
    const long v = (mag + 1) / 2;
    return Whole(halves < 0 ? -v : v);
}

// When a scale has no range, the raw value passes through unclamped.
int Clamp(int raw, const std::optional<ScaleRange>& r) {
    if (!r) {
        return raw;
    }
    return std::clamp(raw, r->Low, r->High);
}

// NaN gives 0, out-of-range values pin to INT_MAX or INT_MIN, and the rest truncate toward zero.
int SaturateToInt(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

} // namespace

// Only the listed numbers map to a Scale; 5, 13, 19 and any number above 29 or below 0 give
// nullopt.
std::optional<Scale> ScaleFromNumber(int number) {
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
        return static_cast<Scale>(number);
    default:
        return std::nullopt;
    }
}

// The BandQ top depends on shelfQ. AuxBoost and AuxCut are slices of the band gain scale, where
// raw 120 is 0 dB. A scale with no case here is never clamped.
std::optional<ScaleRange> RangeOf(Scale scale, bool shelfQ) {
    switch (scale) {
    case Scale::ListItem:
        return ScaleRange{0, 3};
    case Scale::BandFreq:
        return ScaleRange{0, 360};
    case Scale::BandGain:
        return ScaleRange{0, 180};
    case Scale::BandQ:
        return ScaleRange{0, shelfQ ? QTopShelf : QTopPeak};
    case Scale::FreqPane:
        return ScaleRange{0, 360};
    case Scale::SubFreqPane:
        return ScaleRange{0, 142};
    case Scale::MixLevel:
    case Scale::Level:
        return ScaleRange{0, 400};
    case Scale::EchoRTime:
        return ScaleRange{0, 100};
    case Scale::DelayTime:
        return ScaleRange{0, 250};
    case Scale::ReverbTime:
        return ScaleRange{0, 80};
    case Scale::LimiterLevel:
        return ScaleRange{0, 34};
    case Scale::Ratio:
        return ScaleRange{0, 40};
    case Scale::Release:
        return ScaleRange{0, 7};
    case Scale::Attack:
        return ScaleRange{0, 19};
    case Scale::OutputDelay:
        return ScaleRange{0, 500};
    case Scale::DynThreshold:
        return ScaleRange{0, 60};
    case Scale::Pitch:
        return ScaleRange{0, 14};
    case Scale::InputGain:
        return ScaleRange{0, 40};
    case Scale::FeedbackSuppression:
        return ScaleRange{0, 4};
    case Scale::GateLevel:
        return ScaleRange{0, 60};
    case Scale::CompressorLevel:
        return ScaleRange{0, 34};
    case Scale::EchoPreDelay:
        return ScaleRange{0, 250};
    case Scale::AuxBoost:
        return ScaleRange{120, 180};
    case Scale::AuxCut:
        return ScaleRange{60, 120};
    case Scale::SubMixLevel:
        return ScaleRange{0, 200};
    default:
        return std::nullopt;
    }
}

Formatted FormatValue(Scale scale, int raw, bool shelfQ) {
    Formatted f;
    // The clamp comes before any table lookup, so a BandFreq raw of 400 shows position 360 and
    // f.Raw reports 360.
    f.Raw = Clamp(raw, RangeOf(scale, shelfQ));
    const long r = f.Raw;
    switch (scale) {
    case Scale::BandFreq:
    case Scale::FreqPane:
    case Scale::SubFreqPane:
        f.Text = std::string(FreqText[static_cast<std::size_t>(r)]) + "Hz";
        break;
    case Scale::BandGain:
    case Scale::AuxBoost:
    case Scale::AuxCut:
        // For example, raw 125 gives 2·125 − 240 = 10 tenths, which prints "1.0dB".
        f.Text = Tenths(2 * r - 240) + "dB";
        break; // raw / 5 - 24
    case Scale::BandQ:
        f.Text = std::string(QText[static_cast<std::size_t>(r)]);
        break;
    case Scale::MixLevel:
        f.Text = Whole(r) + "%";
        break;
    case Scale::Level:
        f.Text = Whole(r);
        break;
    case Scale::EchoRTime:
        f.Text = Whole(r - 50) + "%";
        break;
    case Scale::DelayTime:
        f.Text = Whole(2 * r) + "ms";
        break;
    case Scale::ReverbTime:
        // ReverbTime counts halves of 125, so raw 3 is 375 halves, which prints "188ms".
        f.Text = HalfUp(125 * r) + "ms";
        break; // raw * 62.5
    case Scale::LimiterLevel:
        f.Text = Whole(r - 16) + "dBu";
        break;
    case Scale::Ratio:
        f.Text = std::string(RatioText[static_cast<std::size_t>(r)]);
        break;
    case Scale::Release:
        f.Text = std::string(ReleaseText[static_cast<std::size_t>(r)]);
        break;
    case Scale::Attack:
        f.Text = std::string(AttackText[static_cast<std::size_t>(r)]) + "ms";
        break;
    case Scale::OutputDelay:
        f.Text = Tenths(r) + "ms";
        break; // raw / 10
    case Scale::DynThreshold:
        f.Text = Whole(r - 60) + "dBu";
        break;
    case Scale::Pitch:
        f.Text = Whole(r - 7);
        break;
    case Scale::InputGain:
        // For example, raw 25 gives 125 − 100 = 25 tenths, which prints "2.5dB".
        f.Text = Tenths(5 * r - 100) + "dB";
        break; // raw / 2 - 10
    case Scale::FeedbackSuppression:
        f.Text = Whole(r);
        break;
    case Scale::GateLevel:
        f.Text = Whole(r - 90) + "dBu";
        break;
    case Scale::CompressorLevel:
        f.Text = Whole(r - 34) + "dB";
        break;
    case Scale::EchoPreDelay:
        f.Text = Whole(r) + "ms";
        break;
    case Scale::SubMixLevel:
        f.Text = Whole(2 * r) + "%";
        break;
    default:
        f.Text = Whole(r);
        break;
    }
    return f;
}

// This turns a typed number into a raw value. Only BandFreq limits the result, so callers must
// clamp the others, for example through FormatValue.
int ParseValue(Scale scale, double x) {
    switch (scale) {
    case Scale::BandFreq: {
        int i = 0;
        // This finds the first position at or above x. Typed 1000 stops at 204, which reads
        // exactly 1000.
        while (i < FreqSteps && x > FreqValue[i]) {
            ++i;
        }
        if (i >= FreqSteps) {
            return 360;
        }
        // Nearer neighbour, the lower one on a tie.
        if (i > 0 && FreqValue[i] - x >= x - FreqValue[i - 1]) {
            --i;
        }
        return std::min(i, 360);
    }
    case Scale::BandGain:
    case Scale::AuxBoost:
    case Scale::AuxCut: {
        // For example, typed 1 dB gives (1 + 24)·5 = 125.
        double y = (x + 24.0) * 5.0;
        // Typed decimals are not exact in binary: 0.1 dB would land a hair off the
        // half 120.5. Snap to a fine decimal grid before rounding halves to even.
        if (std::abs(y) < 1e9) {
            y = std::round(y * 1e6) / 1e6;
        }
        // With the default round-to-nearest mode, typed 0.1 gives 120.5, which snaps and then
        // rounds to 120, shown as 0.0 dB.
        return SaturateToInt(std::nearbyint(y));
    }
    case Scale::InputGain: {
        // The gain edit shows decibels (raw / 2 - 10): a typed "2.5" is 2.5 dB, not
        // the slider's position 2.
        double y = (x + 10.0) * 2.0;
        if (std::abs(y) < 1e9) {
            y = std::round(y * 1e6) / 1e6;
        }
        return SaturateToInt(std::nearbyint(y));
    }
    case Scale::BandQ: {
        for (int i = 0; i < QSteps; ++i) {
            // This picks the first step at or above x, so 1.05 gives index 17 ("1.06"). A NaN
            // fails every comparison and gives 0.
            if (!(kQExact[i] < x)) {
                return i;
            }
        }
        // Anything above 128 returns QSteps, one past the last index.
        return QSteps;
    }
    default:
        // Other scales take the number as the raw value, truncated toward zero: 3.9 gives 3 and
        // −3.9 gives −3.
        return SaturateToInt(std::trunc(x));
    }
}

// Units and spaces drop out, so "12.5 dB" gives "12.5". Stray signs stay, so "1-2" is later
// rejected.
std::string CleanNumberText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            out += c;
        }
    }
    return out;
}

std::optional<double> ReadTypedNumber(std::string_view text) {
    const std::string clean = CleanNumberText(text);
    if (clean.empty()) {
        return std::nullopt;
    }
    double v = 0.0;
    const char* first = clean.data();
    const char* last = first + clean.size();
    // The fixed format accepts no exponent. Any text left after the number makes the whole entry
    // unreadable.
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::fixed);
    if (ptr != last) {
        return std::nullopt;
    }
    // On overflow or underflow only the integer digits decide the result. A nonzero digit there
    // gives ±1e300, which later saturates or clamps; otherwise the result is 0.
    if (ec == std::errc::result_out_of_range) {
        // Hundreds of digits: far beyond every scale, or indistinguishable from 0.
        const bool negative = clean.front() == '-';
        const auto point = clean.find('.');
        const std::string_view whole(clean.data(),
                                     point == std::string::npos ? clean.size() : point);
        const bool large = whole.find_first_of("123456789") != std::string_view::npos;
        const double mag = large ? 1e300 : 0.0;
        return negative ? -mag : mag;
    }
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return v;
}

// The result is point·256 + parameter (0..4). In the generic case a slot seven past the first EQ
// slot gives point 1, parameter 2, which is 258.
int EqParamOf(ModuleAddr addr) {
    if (!InStore(addr)) {
        return NoEqParam;
    }
    const int m = ModuleOf(addr);
    const int s = SlotOf(addr);
    const auto point = [](int p, int param) { return p * 256 + param; };
    const auto generic = [&]() {
        const int f = EqFirstSlot[m];
        if (s < f) {
            return NoEqParam;
        }
        return point((s - f) / 5, (s - f) % 5);
    };
    // The high-pass and low-pass filters are the two points after a channel's bands.
    const auto filters = [&]() {
        // The high-pass point number equals the channel's band count. Each filter takes two slots
        // and reports only parameter 0.
        const int hpSlot = HighPassSlot(m);
        const int hpPoint = EqBands[static_cast<std::size_t>(m)];
        if (s == hpSlot || s == hpSlot + 1) {
            return point(hpPoint, 0);
        }
        if (s == hpSlot + 2 || s == hpSlot + 3) {
            return point(hpPoint + 1, 0);
        }
        return generic();
    };
    switch (m) {
    case 0:
        // Slots past 84 of module 0 belong to no EQ point.
        if (s > 84) {
            return NoEqParam;
        }
        return filters();
    case 2:
        // Points start at slots 2, 12 and 22 with five slots each. Slot 14 gives point 1,
        // parameter 2. Any other slot falls back to point 0, parameter 0.
        for (int b = 0; b < 3; ++b) {
            const int first = 2 + 10 * b;
            if (s >= first && s <= first + 4) {
                return point(b, s - first);
            }
        }
        return point(0, 0);
    case 3:
    case 5:
    case 7:
    case 8:
    case 20:
        return filters();
    case 21:
        // Only slots 1..30 of module 21 are EQ parameters.
        return (s >= 1 && s <= 30) ? generic() : NoEqParam;
    case 22:
        return s == 0 ? point(0, 0) : generic();
    default:
        return NoEqParam;
    }
}

// This is true only for an address that EqParamOf places on parameter 4 of some point.
bool IsShelfQ(ModuleAddr qAddr) {
    const int p = EqParamOf(qAddr);
    return p != NoEqParam && p % 256 == 4;
}

} // namespace dq5
