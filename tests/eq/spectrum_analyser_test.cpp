// Spectrum analyser: hand-over, pace, transform, pixel rows of the bars.
#include "sonavel/eq/spectrum_analyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>
#include <thread>
#include <vector>

namespace dq5 {
namespace {

// Design picture size; every bar-row call passes it to EqGeometry, and the silence test expects W
// + 1 row values back.
constexpr int W = DesignPictureWidth;
constexpr int H = DesignPictureHeight;

// Builds one analysed block of 8-bit samples around the midpoint 128, taking a 48000 Hz sample
// rate. An amplitude of 60 swings the samples between 68 and 188, rounded to the nearest step.
std::vector<std::uint8_t> Sine(double hertz, double amplitude) {
    std::vector<std::uint8_t> b(AnalysedSamples);
    for (std::size_t n = 0; n < b.size(); ++n) {
        const double v = 128 + amplitude * std::sin(2 * std::numbers::pi * hertz * n / 48000.0);
        b[n] = static_cast<std::uint8_t>(std::lround(v));
    }
    return b;
}

// Row values are pixel rows counted from the top, so a smaller value is a taller bar.
std::vector<double> Rows(SpectrumAnalyser& a) {
    std::vector<double> rows;
    a.BarRows(EqGeometry(W, H), rows);
    return rows;
}

// Each seven-column slot has five bar columns and two gap columns at H. Bar columns sit at the
// floor row H - 2, scaled by BarWeights for the first WeightedSlots slots. The loop checks this
// before any block arrives and again after a silent one. Example: x = 12 lies in slot 1 with 12 %
// 7 = 5, so it is a gap at H.
TEST(SpectrumAnalyser, SilenceDrawsWeightedFloorBarsInSevenPixelSlots) {
    SpectrumAnalyser a;
    a.SetOn(true);
    const std::vector<std::uint8_t> silent(AnalysedSamples, 128);
    for (bool fed : {false, true}) {
        if (fed) {
            a.OnAudioRecord(silent.data(), silent.size());
        }
        a.ComputeSpectrum();
        const std::vector<double> rows = Rows(a);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(W + 1));
        for (int x = 0; x <= W; ++x) {
            const int slot = x / 7;
            double expect = H;
            if (x % 7 < 5) {
                expect = (H - 2) * (slot < WeightedSlots ? BarWeights[slot] : 1.0);
            }
            ASSERT_DOUBLE_EQ(rows[static_cast<std::size_t>(x)], expect) << x;
        }
    }
}

TEST(SpectrumAnalyser, OneKilohertzPeaksAtTheOneKilohertzColumn) {
    SpectrumAnalyser a;
    a.SetOn(true);
    const auto block = Sine(1000, 60);
    a.OnAudioRecord(block.data(), block.size());
    a.ComputeSpectrum();
    const std::vector<double> rows = Rows(a);
    // The tallest bar is the smallest row value. Its slot must hold the 1 kHz column, and its top
    // must lie in the upper quarter of the picture.
    const auto tallest = std::min_element(rows.begin(), rows.end()) - rows.begin();
    const int slot = static_cast<int>(tallest) / 7;
    const int x1k = static_cast<int>(std::lround(EqGeometry(W, H).FreqToX(1000)));
    EXPECT_EQ(slot, x1k / 7);
    EXPECT_LT(rows[static_cast<std::size_t>(tallest)], H / 4.0);
}

TEST(SpectrumAnalyser, TransformIsTheUnscaledForwardDftWithDampedLowBins) {
    SpectrumAnalyser a;
    a.SetOn(true);
    std::vector<std::uint8_t> block(AnalysedSamples);
    for (std::size_t n = 0; n < block.size(); ++n) {
        block[n] = static_cast<std::uint8_t>((n * 37 + n * n) % 251);
    }
    a.OnAudioRecord(block.data(), block.size());
    a.ComputeSpectrum();
    for (int k : {0, 1, 2, 3, 43, 700, 1024, 2047}) {
        std::complex<double> sum;
        for (int n = 0; n < AnalysedSamples; ++n) {
            // Reference transform: each byte becomes byte / 128 - 1, with no window and no scale
            // factor. Bin k uses phase steps of 2πk / SpectrumLength over the AnalysedSamples
            // samples.
            const double x = block[static_cast<std::size_t>(n)] / 128.0 - 1.0;
            sum += x * std::polar(1.0, -2 * std::numbers::pi * k * n / SpectrumLength);
        }
        // Bins 0..2 are damped by 0.1 × k cubed: bin 0 becomes 0, bin 1 is scaled by 0.1 and bin 2
        // by 0.8.
        const double damp = k < 3 ? 0.1 * k * k * k : 1.0;
        EXPECT_NEAR(a.Magnitude(k), std::abs(sum) * damp, 1e-3 * (1 + std::abs(sum))) << k;
    }
}

TEST(SpectrumAnalyser, MagnitudeToRow) {
    SpectrumAnalyser a;
    EXPECT_DOUBLE_EQ(a.MagToY(0, H), H - 2);
    EXPECT_DOUBLE_EQ(a.MagToY(1000, H), a.MagToY(120, H));
    // Magnitudes above 120 are clipped, which is why 1000 lands on the 120 row. The row is the
    // level in dB relative to 128, plus 52, divided by 52, times H - 1, measured up from the
    // floor. For 120 the level is about -0.56 dB.
    const double top = (H - 2) - (20 * std::log10(120.0 / 128) + 52) / 52 * (H - 1);
    EXPECT_NEAR(a.MagToY(120, H), top, 1e-9);
    // A component at -58 dB only shows with the low trigger.
    const double quiet = 128 * std::pow(10.0, -58 / 20.0);
    EXPECT_DOUBLE_EQ(a.MagToY(quiet, H), H - 2);
    a.SetLowTrigger(true);
    EXPECT_LT(a.MagToY(quiet, H), H - 2 - 10);
}

// Tick(true) means the analyser page is shown. On that page the fifth tick computes, and the
// eleventh asks for a draw and resets the count to 0. The second round shows that the cycle
// repeats.
TEST(SpectrumAnalyser, ComputesOnTheFifthTickAndDrawsAfterTheTenth) {
    SpectrumAnalyser a;
    EXPECT_EQ(a.Tick(true), SpectrumAnalyser::TickResult::Idle);
    EXPECT_EQ(a.Ticks(), 0); // off: no counting
    a.SetOn(true);
    EXPECT_EQ(a.Tick(false), SpectrumAnalyser::TickResult::Idle);
    EXPECT_EQ(a.Ticks(), 0); // another page
    for (int round = 0; round < 2; ++round) {
        for (int t = 1; t <= 11; ++t) {
            const auto r = a.Tick(true);
            const auto expect = t == 5    ? SpectrumAnalyser::TickResult::Computed
                                : t == 11 ? SpectrumAnalyser::TickResult::Draw
                                          : SpectrumAnalyser::TickResult::Idle;
            EXPECT_EQ(r, expect) << t;
        }
        EXPECT_EQ(a.Ticks(), 0);
    }
}

TEST(SpectrumAnalyser, FrozenOffOrDraggingKeepsTheLastBlock) {
    SpectrumAnalyser a;
    const auto tone = Sine(2000, 50);
    auto level = [&] {
        a.ComputeSpectrum();
        return a.Magnitude(85); // 2 kHz
    };
    // OnAudioRecord keeps nothing while off, frozen or dragging. The tone's bin therefore stays at
    // 0 until all three are cleared.
    a.OnAudioRecord(tone.data(), tone.size()); // off
    EXPECT_EQ(level(), 0);
    a.SetOn(true);
    a.SetFrozen(true);
    a.OnAudioRecord(tone.data(), tone.size());
    EXPECT_EQ(level(), 0);
    a.SetFrozen(false);
    a.SetDragging(true);
    a.OnAudioRecord(tone.data(), tone.size());
    EXPECT_EQ(level(), 0);
    a.SetDragging(false);
    a.OnAudioRecord(tone.data(), tone.size());
    EXPECT_GT(level(), 100);
    // Switching on again lifts a freeze.
    a.SetFrozen(true);
    a.SetOn(true);
    EXPECT_FALSE(a.Frozen());
}

TEST(SpectrumAnalyser, ShortBlocksCountTheMissingSamplesAsSilence) {
    SpectrumAnalyser a;
    a.SetOn(true);
    const auto tone = Sine(3000, 50);
    // Only the first 512 samples are given and the rest count as zeros. The test expects half the
    // full-block 3 kHz magnitude, within 5 %.
    a.OnAudioRecord(tone.data(), 512);
    a.ComputeSpectrum();
    const double half = a.Magnitude(128);
    a.OnAudioRecord(tone.data(), tone.size());
    a.ComputeSpectrum();
    EXPECT_NEAR(half, a.Magnitude(128) / 2, a.Magnitude(128) * 0.05);
}

TEST(SpectrumAnalyser, WindowThreadReadsWholeBlocksWhileTheCaptureThreadWrites) {
    SpectrumAnalyser a;
    a.SetOn(true);
    const auto low = Sine(1000, 60);
    const auto high = Sine(6000, 60);
    a.OnAudioRecord(low.data(), low.size());
    std::atomic<bool> stop{false};
    // The capture thread alternates 1 kHz and 6 kHz blocks until stop is set. Each compute here
    // must see one whole block, since a mix of two blocks would show both tones.
    std::thread capture([&] {
        for (int i = 0; !stop; ++i) {
            const auto& b = i % 2 ? high : low;
            a.OnAudioRecord(b.data(), b.size());
        }
    });
    for (int i = 0; i < 300; ++i) {
        a.ComputeSpectrum();
        const double m1 = a.Magnitude(43);  // ~1 kHz
        const double m6 = a.Magnitude(256); // 6 kHz
        // One whole block: one of the two tones at full strength, the other absent.
        const bool oneTone = (m1 > 150 && m6 < 30) || (m6 > 150 && m1 < 30);
        ASSERT_TRUE(oneTone) << i << ": " << m1 << " " << m6;
    }
    stop = true;
    capture.join();
}

} // namespace
} // namespace dq5
