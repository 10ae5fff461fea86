#include "sonavel/model/scales.h"

#include <cstddef>
#include <utility>

namespace dq5 {
namespace {

// 2^x for |x| < 1 by its power series; exact enough for three significant digits.
constexpr double Exp2Fraction(double x) {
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

constexpr Rounded PositionFrequency(int i) {
    // 36 steps per octave, position 204 is 1000 Hz.
    const int n = i - 204;
    int octaves = n / 36;
    int rest = n % 36;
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
    r.Exponent = -2;
    double scaled = v * 100.0;
    while (scaled >= 1000.0) {
        scaled /= 10.0;
        ++r.Exponent;
    }
    r.Mantissa = static_cast<int>(scaled + 0.5);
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

constexpr FreqTables BuildFreqTables() {
    FreqTables t;
    for (int i = 0; i < FreqSteps; ++i) {
        Rounded r = PositionFrequency(i);
        // Positions the processor's own scale marks differently.
        switch (i) {
        case 24:
            r = {313, -1};
            break;
        case 81:
            r = {940, -1};
            break;
        case 82:
            r = {950, -1};
            break;
        case 83:
            r = {970, -1};
            break;
        case 84:
            r = {990, -1};
            break;
        default:
            break;
        }
        // Value in tenths of a hertz (below 1000) or whole hertz (1000 and up).
        long scaledInt = r.Mantissa;
        char* out = t.Text[i].data();
        if (r.Exponent < 1) {
            long tenths = scaledInt;
            for (int e = -1; e < r.Exponent; ++e) {
                tenths *= 10;
            }
            t.Value[i] = static_cast<double>(tenths) / 10.0;
            std::size_t n = WriteInt(out, tenths / 10);
            out[n++] = '.';
            out[n++] = static_cast<char>('0' + tenths % 10);
            t.Length[i] = n;
        } else {
            long whole = scaledInt;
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

template <std::size_t... I>
constexpr std::array<std::string_view, FreqSteps> FreqTextViews(std::index_sequence<I...>) {
    return {std::string_view(kFreq.Text[I].data(), kFreq.Length[I])...};
}

// The number a QText entry reads as; every entry has two decimals.
constexpr float QNumber(std::string_view text) {
    long hundredths = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            hundredths = hundredths * 10 + (c - '0');
        }
    }
    return static_cast<float>(hundredths) / 100.0f;
}

} // namespace

const std::array<double, FreqSteps> FreqValue = kFreq.Value;
const std::array<std::string_view, FreqSteps> FreqText =
    FreqTextViews(std::make_index_sequence<FreqSteps>{});

const std::array<std::string_view, QSteps> QText = {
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

namespace {
template <std::size_t... I>
constexpr std::array<float, QSteps> QNumbers(const std::array<std::string_view, QSteps>& t,
                                             std::index_sequence<I...>) {
    return {QNumber(t[I])...};
}
} // namespace

const std::array<float, QSteps> QValue = QNumbers(QText, std::make_index_sequence<QSteps>{});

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

} // namespace dq5
