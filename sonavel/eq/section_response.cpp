// Standard (bilinear) second-order sections and their magnitude on the display grid.
#include "sonavel/eq/section_response.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace dq5 {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double FloorPower = 1e-12; // -120 dB: a zero of the response stays finite

// Returns 10^(dB/40), the square root of the linear amplitude gain. For +6 dB A is about 1.41, and
// a peak section reaches A² ≈ 2 at its centre.
double Amp(double gainDb) {
    return std::pow(10.0, gainDb / 40.0);
}

// Angle per sample in radians: 1000 Hz at a rate of 48000 gives 2π/48 ≈ 0.131.
double W0(double rate, double hz) {
    return 2.0 * Pi * hz / rate;
}

// Shelf numerator and denominator with r = 2√A·alpha. The coefficients stay unnormalised (a0 is
// not 1); AddSectionDb divides numerator by denominator, so the common scale cancels.
Biquad Shelf(bool low, double a, double w0, double alpha) {
    const double c = std::cos(w0);
    const double r = 2.0 * std::sqrt(a) * alpha;
    Biquad s;
    if (low) {
        s.b0 = a * ((a + 1) - (a - 1) * c + r);
        s.b1 = 2 * a * ((a - 1) - (a + 1) * c);
        s.b2 = a * ((a + 1) - (a - 1) * c - r);
        s.a0 = (a + 1) + (a - 1) * c + r;
        s.a1 = -2 * ((a - 1) + (a + 1) * c);
        s.a2 = (a + 1) + (a - 1) * c - r;
    } else {
        s.b0 = a * ((a + 1) + (a - 1) * c + r);
        s.b1 = -2 * a * ((a - 1) + (a + 1) * c);
        s.b2 = a * ((a + 1) + (a - 1) * c - r);
        s.a0 = (a + 1) - (a - 1) * c + r;
        s.a1 = 2 * ((a - 1) - (a + 1) * c);
        s.a2 = (a + 1) - (a - 1) * c - r;
    }
    return s;
}

// Q of pole pair k of an n-th order Butterworth filter. For example, (4, 0) gives 1/(2·sin 22.5°)
// ≈ 1.307, (4, 1) gives ≈ 0.541, and (3, 0) gives 1.0.
double ButterworthQ(int n, int k) {
    return 1.0 / (2.0 * std::sin(Pi / n * (k + 0.5)));
}

} // namespace

// Logarithmic spacing: position 0 is 10^1 = 10 Hz, and each further position adds DecadeSpan /
// CurvePoints decades.
double GridFrequency(int i) {
    return std::pow(10.0, 1.0 + i * DecadeSpan / CurvePoints);
}

Biquad PeakSection(double rate, double hz, double gainDb, double q) {
    const double a = Amp(gainDb);
    const double w0 = W0(rate, hz);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    // At 0 dB A is 1, so numerator and denominator coincide and the section is flat.
    return {1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a};
}

Biquad ShelfSectionQ(bool low, double rate, double hz, double gainDb, double q) {
    const double w0 = W0(rate, hz);
    return Shelf(low, Amp(gainDb), w0, std::sin(w0) / (2.0 * q));
}

Biquad ShelfSectionSlope(bool low, double rate, double hz, double gainDb, double slope) {
    const double a = Amp(gainDb);
    const double w0 = W0(rate, hz);
    // With slope 1 the bracket is 2, so alpha = sin(w0)/√2, the same as Q ≈ 0.707. fabs keeps the
    // root real when a large slope would make the bracket negative.
    const double alpha =
        std::sin(w0) / 2.0 * std::sqrt(std::fabs((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0));
    return Shelf(low, a, w0, alpha);
}

Biquad PassSection(bool lowPass, double rate, double hz, double q) {
    const double w0 = W0(rate, hz);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double c = std::cos(w0);
    // Both kinds share this denominator. The low-pass numerator sums to 2(1 - c) against 2 - 2c,
    // giving unity gain at DC; the high-pass gives unity gain at Nyquist in the same way.
    Biquad s{0, 0, 0, 1 + alpha, -2 * c, 1 - alpha};
    if (lowPass) {
        s.b0 = s.b2 = (1 - c) / 2;
        s.b1 = 1 - c;
    } else {
        s.b0 = s.b2 = (1 + c) / 2;
        s.b1 = -(1 + c);
    }
    return s;
}

Biquad FirstOrderPass(bool lowPass, double rate, double hz) {
    // First-order bilinear section with prewarped k = tan(w0/2). b2 and a2 stay 0, so it fits the
    // Biquad form and passes DC (low-pass) or Nyquist (high-pass) at unity gain.
    const double k = std::tan(W0(rate, hz) / 2.0);
    Biquad s{0, 0, 0, 1, (k - 1) / (k + 1), 0};
    if (lowPass) {
        s.b0 = s.b1 = k / (k + 1);
    } else {
        s.b0 = 1 / (k + 1);
        s.b1 = -1 / (k + 1);
    }
    return s;
}

std::vector<Biquad> FilterTypeSections(bool lowPass, int type, double rate, double hz) {
    const double bessel = 1.0 / std::sqrt(3.0);
    const double butter = 1.0 / std::sqrt(2.0);
    const Biquad first = FirstOrderPass(lowPass, rate, hz);
    auto pass = [&](double q) { return PassSection(lowPass, rate, hz, q); };
    // Types 1..12 are built from first-order sections and second-order sections with Q 1/√3 ≈
    // 0.577, 1/√2 ≈ 0.707 or Butterworth pole Qs. Type 0 and any other value give no sections, so
    // adding them leaves the response unchanged.
    switch (type) {
    case 1:
        return {first};
    case 2:
        return {pass(bessel)};
    case 3:
        return {pass(butter)};
    case 4:
        return {first, first};
    case 5:
        return {pass(bessel), first};
    case 6:
        return {pass(butter), first};
    case 7:
        return {pass(bessel), pass(bessel)};
    case 8:
        return {pass(ButterworthQ(4, 0)), pass(ButterworthQ(4, 1))};
    case 9:
        return {pass(butter), pass(butter)};
    case 10:
        return {pass(bessel), pass(bessel), pass(bessel)};
    case 11:
        return {pass(ButterworthQ(4, 0)), pass(ButterworthQ(4, 1)), pass(ButterworthQ(4, 1))};
    case 12:
        return {pass(ButterworthQ(3, 0)), first, pass(ButterworthQ(3, 0)), first};
    default:
        return {};
    }
}

// Evaluates H at z⁻¹ = e^(-jω) for each grid frequency. std::norm gives squared magnitudes, so
// 10·log10 of their ratio is dB. The value is added, so several sections summed on one grid that
// starts at zero give their combined response.
void AddSectionDb(const Biquad& s, double rate, DbGrid& out) {
    for (int i = 0; i < GridPositions; ++i) {
        const std::complex<double> z1 = std::polar(1.0, -W0(rate, GridFrequency(i)));
        const std::complex<double> z2 = z1 * z1;
        const double num = std::norm(s.b0 + s.b1 * z1 + s.b2 * z2);
        const double den = std::norm(s.a0 + s.a1 * z1 + s.a2 * z2);
        const double power = std::max(num / den, FloorPower);
        out[static_cast<std::size_t>(i)] += 10.0 * std::log10(power);
    }
}

} // namespace dq5
