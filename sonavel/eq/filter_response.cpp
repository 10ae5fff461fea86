// Response of EQ bands and high/low-pass filters on the 463-position display grid.
#include "sonavel/eq/filter_response.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace dq5 {

const std::array<std::string_view, FilterTypeCount> FilterTypeNames = {
    "Bypass",      "6dB 1st ",         "12dB Bessel",    "12dB Butterworth", "12dB Link-Riley",
    "18dB Bessel", "18dB Butterworth", "24dB Bessel",    "24dB Butterworth", "24dB Link-Riley",
    "36dB Bessel", "36dB Butterworth", "36dB Link-Riley"};

// Half-way values go to the even neighbour, so 2.5 rounds to 2 and 3.5 to 4. Both GridIndex and
// the stretch table in PhiTable depend on this.
double RoundHalfEven(double x) {
    // The default floating-point environment rounds to nearest, ties to even.
    return std::nearbyint(x);
}

int GridIndex(double hertz) {
    // The grid is logarithmic from 10 Hz, with N steps spanning DecadeSpan decades. For example,
    // 10 Hz gives 0, 24 kHz gives (4.3802 − 1) / 3.3802 × 462 = 462, and 1000 Hz gives 2 / 3.3802
    // × 462 = 273.36, which rounds to 273. Frequencies below 10 Hz give negative positions.
    return static_cast<int>(RoundHalfEven((std::log10(hertz) - 1.0) / DecadeSpan * CurvePoints));
}

namespace {

constexpr int N = CurvePoints;
// Centre is 231. Place puts this prototype position onto the grid position of the point's
// frequency.
constexpr int Centre = N / 2; // Round(N / 2); N is even

// Every section is designed at pi/2 as a single-precision number.
const float W0 = std::bit_cast<float>(0x3FC90FDBu);
// These are the sine and cosine of the single-precision design frequency. The cosine comes out
// near zero but not exactly zero, so the terms that multiply by C0 below stay in the formulas.
const float S0 = std::sin(W0);
const float C0 = std::cos(W0);

// b0..b2 are the numerator coefficients and a0..a2 the denominator. The defaults form a section
// that passes everything unchanged.
struct Section {
    float b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
};

float F(double v) {
    return static_cast<float>(v);
}

// 10^(gain / 40): the amplitude of half the gain in dB.
float Amplitude(float gain) {
    // The result is rounded to float. For example, 6 dB gives 10^0.15 ≈ 1.413.
    return F(std::pow(10.0, static_cast<double>(gain) / 40.0));
}

Section Peaking(float q, float gain) {
    const double a = Amplitude(gain);
    // Q is offset by 0.01 and scaled by 14/5. For example, q = 1 gives q' = 2.828 and alpha ≈ 1 /
    // 5.657 ≈ 0.177.
    const long double qPrime = (static_cast<long double>(q) + 0.01L) / (5.0L / 14.0L);
    const double alpha = F(static_cast<double>(S0 / (2.0L * qPrime)));
    Section s;
    // These are the peaking-EQ formulas of the audio EQ cookbook: alpha is multiplied by A in the
    // numerator and divided by A in the denominator, with each coefficient rounded to float.
    s.b0 = F(1.0 + alpha * a);
    s.b1 = F(-2.0 * C0);
    s.b2 = F(1.0 - alpha * a);
    s.a0 = F(1.0 + alpha / a);
    s.a1 = F(-2.0 * C0);
    s.a2 = F(1.0 - alpha / a);
    return s;
}

Section Shelf(bool low, float q, float gain) {
    const double a = Amplitude(gain);
    // Q acts as the shelf slope. It is capped at 4, and adding 0.001 keeps 1/slope finite even
    // when q is 0. At 0 dB (a = 1) the root reduces to sqrt(2 / slope).
    const double slope = F(std::min(q, 4.0f) + 0.001f);
    const double alpha =
        F(S0 / 2.0 * std::sqrt(std::fabs((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0)));
    // This is the 2·sqrt(A)·alpha term that the cookbook shelf formulas add to, and subtract from,
    // both end coefficients.
    const double r = F(2.0 * std::sqrt(a) * alpha);
    const double c = C0;
    Section s;
    if (low) {
        s.b0 = F(a * ((a + 1) - (a - 1) * c + r));
        s.b1 = F(2 * a * ((a - 1) - (a + 1) * c));
        s.b2 = F(a * ((a + 1) - (a - 1) * c - r));
        s.a0 = F((a + 1) + (a - 1) * c + r);
        s.a1 = F(-2 * ((a - 1) + (a + 1) * c));
        s.a2 = F((a + 1) + (a - 1) * c - r);
    } else {
        s.b0 = F(a * ((a + 1) + (a - 1) * c + r));
        s.b1 = F(-2 * a * ((a - 1) + (a + 1) * c));
        s.b2 = F(a * ((a + 1) + (a - 1) * c - r));
        s.a0 = F((a + 1) - (a - 1) * c + r);
        s.a1 = F(2 * ((a - 1) - (a + 1) * c));
        s.a2 = F((a + 1) - (a - 1) * c - r);
    }
    return s;
}

// Second-order high- or low-pass section of quality qs.
Section Biquad(bool lowPass, double qs) {
    // These are the cookbook high-pass and low-pass forms at the design frequency. They share the
    // same denominator, and only the numerator depends on lowPass.
    const double alpha = F(S0 / (2.0 * qs));
    const double c = C0;
    Section s;
    s.a0 = F(1 + alpha);
    s.a1 = F(-2 * c);
    s.a2 = F(1 - alpha);
    if (lowPass) {
        s.b0 = s.b2 = F((1 - c) / 2);
        s.b1 = F(1 - c);
    } else {
        s.b0 = s.b2 = F((1 + c) / 2);
        s.b1 = F(-(1 + c));
    }
    return s;
}

Section Bessel(bool lowPass) {
    // Bessel uses Q = 1/sqrt(3) ≈ 0.577, and the single Butterworth section uses 1/sqrt(2) ≈
    // 0.707.
    return Biquad(lowPass, 1.0 / std::sqrt(3.0));
}
Section Butterworth(bool lowPass) {
    return Biquad(lowPass, 1.0 / std::sqrt(2.0));
}

// Section k of an n-th order Butterworth cascade.
Section Butterworth(bool lowPass, int n, int k) {
    // The pole angle gives Q = 1 / (2 sin θ). For n = 4, k = 0 and k = 1 give Q ≈ 1.307 and 0.541.
    // For n = 3, k = 0 gives θ = π/6 and Q = 1.
    const float theta = F(std::numbers::pi / n * (k + 0.5));
    return Biquad(lowPass, 1.0 / (2.0 * static_cast<double>(std::sin(theta))));
}

Section FirstOrder(bool lowPass) {
    // With a2 and b2 set to zero, the product terms bb and aa in ApplySection vanish, so its
    // magnitude becomes a ratio of linear functions of phi.
    const double s0 = S0;
    const double c = C0;
    Section s;
    s.a0 = F(s0 + c + 1);
    s.a1 = F(s0 - c - 1);
    s.a2 = 0;
    if (lowPass) {
        s.b0 = s.b1 = S0;
    } else {
        s.b0 = F(c + 1);
        s.b1 = F(-(c + 1));
    }
    s.b2 = 0;
    return s;
}

// This selects the prototype axis: None for peaks, Shelf for shelves, and Filter for every
// high-pass and low-pass type.
enum class Stretch { None, Shelf, Filter };

// phi(i) = (2 sin(w/2))^2 at every prototype position, w = n(i) * pi / N.
struct PhiTable {
    std::array<double, GridPositions> Phi{};

    explicit PhiTable(Stretch kind) {
        // big is round(462 × 120 / 512) = 108 for shelves and round(462 × 140 / 512) = 126 for
        // pass filters.
        const int big = kind == Stretch::Shelf ? static_cast<int>(RoundHalfEven(N * 120.0 / 512))
                                               : static_cast<int>(RoundHalfEven(N * 140.0 / 512));
        const double h = N / 2.0;
        for (int i = 0; i <= N; ++i) {
            double n = i;
            if (kind != Stretch::None) {
                if (i <= h) {
                    const bool flat = kind == Stretch::Shelf ? i < big : i <= big;
                    // Below big the axis is held at 1. Above it, the span big..h is stretched over
                    // 0..h. For a shelf, i = big falls outside the flat part and maps to 0. For a
                    // filter, i = 178 maps to 231 × 52 / 105 ≈ 114.4.
                    n = flat ? 1.0 : h * (i - big) / (h - big);
                } else {
                    // The span h..N−big is stretched over h..N (for a filter, i = 336 reaches
                    // 462), and positions above that are held at N−1.
                    n = N - big >= i ? h + h * (i - h) / (h - big) : N - 1;
                }
            }
            const double w = n * std::numbers::pi / N;
            const double s = 2.0 * std::sin(w / 2.0);
            Phi[static_cast<std::size_t>(i)] = s * s;
        }
    }
};

const PhiTable& PhiOf(Stretch kind) {
    // Each table is built once, on its first use, and shared by every later call.
    static const PhiTable none(Stretch::None);
    static const PhiTable shelf(Stretch::Shelf);
    static const PhiTable filter(Stretch::Filter);
    switch (kind) {
    case Stretch::Shelf:
        return shelf;
    case Stretch::Filter:
        return filter;
    case Stretch::None:
        break;
    }
    return none;
}

using Ratio = std::array<double, GridPositions>;

// Multiplies `ratio` by the section's squared magnitude at each prototype
// position. The four sums are single precision, the rest double.
void ApplySection(const Section& s, const double* phi, bool lowPass, int power, Ratio& ratio) {
    const double b0 = s.b0, b1 = s.b1, b2 = s.b2;
    const double a0 = s.a0, a1 = s.a1, a2 = s.a2;
    const double bSum0 = F((b0 + b1 + b2) * (b0 + b1 + b2));
    const double aSum0 = F((a0 + a1 + a2) * (a0 + a1 + a2));
    const double bSum1 = F((b0 + b2) * b1 + 4 * b0 * b2);
    const double aSum1 = F((a0 + a2) * a1 + 4 * a0 * a2);
    const double bb = b0 * b2;
    const double aa = a0 * a2;
    double previous = 1.0;
    for (int i = 0; i < N; ++i) {
        const double p = phi[i];
        // With p = 4 sin²(w/2), |B|² = (b0+b1+b2)² − ((b0+b2)·b1 + 4·b0·b2)·p + b0·b2·p², and the
        // same holds for A. The loop therefore needs only these three precomputed terms per
        // polynomial.
        const double num = (bb * p - bSum1) * p + bSum0;
        const double den = (aa * p - aSum1) * p + aSum0;
        double r = 0;
        // previous starts at 1.0, so a zero at position 0 gives a ratio of 1.
        if (lowPass && (num == 0 || den == 0)) {
            r = previous; // the section repeats its last value at its zero
        } else {
            r = num / den;
        }
        previous = r;
        // Power 2 is the same section cascaded twice. Only positions 0..N−1 are multiplied, so
        // ratio[N] keeps its fill value of 1, and Place never reads it.
        ratio[static_cast<std::size_t>(i)] *= power == 2 ? r * r : r;
    }
}

void FillZero(EqCurve& out) {
    out.fill(0.0f);
}

// Builds a high-pass or low-pass filter of type t into `ratio`. False for an
// unknown type.
bool BuildFilter(bool lowPass, int type, Ratio& ratio) {
    const double* phi = PhiOf(Stretch::Filter).Phi.data();
    auto apply = [&](const Section& s, int power = 1) {
        ApplySection(s, phi, lowPass, power, ratio);
    };
    // The case numbers are FilterTypeNames indices, and each filter is built from cascaded
    // sections. For example, 4 (12dB Link-Riley) is the first-order section squared, 9 (24dB
    // Link-Riley) is the Butterworth section squared, and 12 is the third-order Butterworth
    // section and the first-order section, each squared.
    switch (type) {
    case 1:
        apply(FirstOrder(lowPass));
        break;
    case 2:
        apply(Bessel(lowPass));
        break;
    case 3:
        apply(Butterworth(lowPass));
        break;
    case 4:
        apply(FirstOrder(lowPass), 2);
        break;
    case 5:
        apply(Bessel(lowPass));
        apply(FirstOrder(lowPass));
        break;
    case 6:
        apply(Butterworth(lowPass));
        apply(FirstOrder(lowPass));
        break;
    case 7:
        apply(Bessel(lowPass), 2);
        break;
    case 8:
        apply(Butterworth(lowPass, 4, 0));
        apply(Butterworth(lowPass, 4, 1));
        break;
    case 9:
        apply(Butterworth(lowPass), 2);
        break;
    case 10:
        apply(Bessel(lowPass), 2);
        apply(Bessel(lowPass));
        break;
    case 11:
        apply(Butterworth(lowPass, 4, 0));
        apply(Butterworth(lowPass, 4, 1), 2);
        break;
    case 12:
        apply(Butterworth(lowPass, 3, 0), 2);
        apply(FirstOrder(lowPass), 2);
        break;
    default:
        return false;
    }
    return true;
}

// Lays the prototype (ratios at positions 0..N-1) onto the grid centred on
// position `centre`, converting to dB on the way.
void Place(const Ratio& ratio, int centre, EqCurve& out) {
    // Since ratio holds squared magnitudes, toDb · ln(r) = 10·log10(r) is the response in dB. For
    // example, r = 4 gives 6.02 dB.
    constexpr double toDb = 10.0 / std::numbers::ln10;
    // For 1000 Hz the centre is 273 and the shift is −42. Grid positions 0..42 then take prototype
    // value 0, and positions from 462 up take prototype value 420.
    const int shift = Centre - centre; // prototype index of grid position j is j + shift
    const int first = std::clamp(shift, 0, N - 1);
    const int last = std::clamp(N + shift, 0, N - 1);
    const float low = static_cast<float>(toDb * std::log(ratio[static_cast<std::size_t>(first)]));
    const float high = static_cast<float>(toDb * std::log(ratio[static_cast<std::size_t>(last)]));
    for (int j = 0; j <= N; ++j) {
        const int k = j + shift;
        float v = 0;
        // Grid positions outside the prototype's range repeat its edge values, so the curve runs
        // flat to both ends of the grid.
        if (k <= first) {
            v = low;
        } else if (k >= last) {
            v = high;
        } else {
            v = static_cast<float>(toDb * std::log(ratio[static_cast<std::size_t>(k)]));
        }
        out[static_cast<std::size_t>(j)] = v;
    }
}

} // namespace

void PointResponse(EqCurve& out, int frequency, std::int32_t code, float q, float gain) {
    // Clamping to at least 10 Hz gives log10 a positive argument and keeps the centre at grid
    // position 0 or above.
    frequency = std::max(frequency, 10);
    // Every code fits in the low byte, since the largest valid one is 200 + 12 = 212.
    const int c = static_cast<int>(static_cast<std::uint32_t>(code) & 0xFFu);

    // The five largest Q list entries are drawn as narrower stand-ins.
    if (q == 102.0f) {
        q = 98.0f;
    } else if (q == 108.0f) {
        q = 100.0f;
    } else if (q == 114.0f) {
        q = 101.0f;
    } else if (q == 121.0f) {
        q = 102.0f;
    } else if (q == 128.0f) {
        q = 103.0f;
    }

    Ratio ratio;
    ratio.fill(1.0);
    // kind 0 is a band, 1 a high-pass and 2 a low-pass. The type is c % 20, so code 112 gives type
    // 12, while code 213 gives 13, which BuildFilter rejects.
    const int kind = c / 100;
    if (kind == 0) {
        if (c == BandPeak) {
            ApplySection(Peaking(q, gain), PhiOf(Stretch::None).Phi.data(), false, 1, ratio);
        } else if (c == BandLowShelf || c == BandHighShelf) {
            ApplySection(Shelf(c == BandLowShelf, q, gain), PhiOf(Stretch::Shelf).Phi.data(), false,
                         1, ratio);
        } else {
            FillZero(out); // bypassed band: a peak of 0 dB
            return;
        }
    } else {
        const int type = c % 20;
        if (type == 0 || !BuildFilter(kind == 2, type, ratio)) {
            // "Bypass", and types beyond the list, draw flat.
            FillZero(out);
            return;
        }
    }
    Place(ratio, GridIndex(frequency), out);
}

} // namespace dq5
