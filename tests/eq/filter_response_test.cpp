// Tests of the band and filter response math.
#include "sonavel/eq/filter_response.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dq5 {
namespace {

EqCurve Response(int hz, std::int32_t code, float q, float gain) {
    EqCurve out;
    // Any point PointResponse did not write keeps -999. The Bypass test's all-zero check therefore
    // also shows that every point is written.
    out.fill(-999.0f);
    PointResponse(out, hz, code, q, gain);
    return out;
}

// Counts the grid points at or above db.
int CountAtLeast(const EqCurve& c, float db) {
    int n = 0;
    for (float v : c) {
        n += v >= db ? 1 : 0;
    }
    return n;
}

TEST(GridIndex, MapsFrequenciesOntoTheLogGrid) {
    const struct {
        double hz;
        int index;
    } cases[] = {{10, 0},     {24000, CurvePoints}, {1000, 273}, {100, 137},
                 {5000, 369}, {20600, 453},         {20, 41}};
    for (const auto& c : cases) {
        EXPECT_EQ(GridIndex(c.hz), c.index) << c.hz << " Hz";
    }
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(0.5), 0.0);
    EXPECT_EQ(RoundHalfEven(1.5), 2.0);
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    // Ties go to the even neighbour on both sides of zero.
    EXPECT_EQ(RoundHalfEven(-2.5), -2.0);
    EXPECT_EQ(RoundHalfEven(2.6), 3.0);
}

struct ValueCase {
    const char* name;
    int hz;
    std::int32_t code;
    float q;
    float gain;
    int index;
    float db;
    float tolerance;
};

class ResponseValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ResponseValue, MatchesTheDrawnCurve) {
    const ValueCase& c = GetParam();
    const EqCurve r = Response(c.hz, c.code, c.q, c.gain);
    EXPECT_NEAR(r[static_cast<std::size_t>(c.index)], c.db, c.tolerance);
}

// A peak reaches its full gain at its centre, 12 dB at index 273. A shelf reaches half its gain
// there (6 of 12, -3 of -6) and its full gain at the far end. At their corner, Butterworth gives
// -3.01 dB and Link-Riley -6.02 dB.
INSTANTIATE_TEST_SUITE_P(
    Bands, ResponseValue,
    ::testing::Values(
        ValueCase{"peak_centre", 1000, BandPeak, 1.0f, 12.0f, 273, 12.0f, 0.005f},
        ValueCase{"peak_20_above", 1000, BandPeak, 1.0f, 12.0f, 293, 7.31f, 0.01f},
        ValueCase{"peak_20_below", 1000, BandPeak, 1.0f, 12.0f, 253, 7.31f, 0.01f},
        ValueCase{"peak_bottom", 1000, BandPeak, 1.0f, 12.0f, 0, 0.0f, 0.05f},
        // Q 128 is drawn as Q 103; with single-precision sums the centre falls short.
        ValueCase{"peak_q128_centre", 1000, BandPeak, 128.0f, 12.0f, 273, 11.79f, 0.01f},
        ValueCase{"low_shelf_centre", 100, BandLowShelf, 1.0f, 12.0f, 137, 6.0f, 0.005f},
        ValueCase{"low_shelf_bottom", 100, BandLowShelf, 1.0f, 12.0f, 0, 12.0f, 0.005f},
        ValueCase{"low_shelf_top", 100, BandLowShelf, 1.0f, 12.0f, CurvePoints, 0.0f, 0.005f},
        ValueCase{"high_shelf_centre", 5000, BandHighShelf, 1.0f, -6.0f, 369, -3.0f, 0.005f},
        ValueCase{"high_shelf_top", 5000, BandHighShelf, 1.0f, -6.0f, CurvePoints, -5.99f, 0.005f},
        ValueCase{"high_shelf_bottom", 5000, BandHighShelf, 1.0f, -6.0f, 0, 0.0f, 0.005f},
        // Filters pass their band unchanged and fall by their order below/above it.
        ValueCase{"butterworth_hp_corner", 1000, HighPassCode + 3, 0, 0, 273, -3.01f, 0.01f},
        ValueCase{"link_riley_lp_corner", 1000, LowPassCode + 9, 0, 0, 273, -6.02f, 0.01f},
        ValueCase{"first_order_lp_pass", 1000, LowPassCode + 1, 0, 0, 0, 0.0f, 0.01f},
        ValueCase{"bessel36_hp_pass", 100, HighPassCode + 10, 0, 0, CurvePoints, 0.0f, 0.01f}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(PeakWidth, PositionsAtOrAboveSixDbShrinkWithQ) {
    const struct {
        float q;
        int count;
    } cases[] = {{0.40f, 121}, {1.00f, 51}, {4.00f, 13}, {128.00f, 1}};
    for (const auto& c : cases) {
        // For a +12 dB peak at 1000 Hz, the points at or above 6 dB fall from 121 at Q 0.4 to only
        // the centre at Q 128.
        EXPECT_EQ(CountAtLeast(Response(1000, BandPeak, c.q, 12.0f), 6.0f), c.count) << c.q;
    }
}

TEST(PeakWidth, LargestQEntriesAreDrawnAsNarrowerStandIns) {
    const struct {
        float q;
        float drawnAs;
    } cases[] = {{102, 98}, {108, 100}, {114, 101}, {128, 103}};
    for (const auto& c : cases) {
        // Each listed Q draws the exact same curve as its smaller entry, including Q 128 as 103.
        EXPECT_EQ(Response(1000, BandPeak, c.q, 9.0f), Response(1000, BandPeak, c.drawnAs, 9.0f))
            << c.q;
    }
    // One substitution only: 121 becomes 102, which is not replaced again by 98.
    EXPECT_NE(Response(1000, BandPeak, 121, 9.0f), Response(1000, BandPeak, 102, 9.0f));
    EXPECT_NE(Response(1000, BandPeak, 121, 9.0f), Response(1000, BandPeak, 103, 9.0f));
    // Q 103 is not an entry of the Q list, so it is drawn as it is.
    EXPECT_NE(Response(1000, BandPeak, 103, 9.0f), Response(1000, BandPeak, 98, 9.0f));
}

TEST(Shelf, SlopeAboveFourBehavesLikeFour) {
    for (std::int32_t code : {BandLowShelf, BandHighShelf}) {
        const EqCurve four = Response(300, code, 4.0f, 9.0f);
        // Any slope value above 4 draws exactly the curve of 4, while 2 draws a different one.
        EXPECT_EQ(Response(300, code, 128.0f, 9.0f), four);
        EXPECT_EQ(Response(300, code, 20.0f, 9.0f), four);
        EXPECT_NE(Response(300, code, 2.0f, 9.0f), four);
    }
}

TEST(Bypass, ContributesExactlyZeroEverywhere) {
    const std::int32_t flat[] = {BandBypass, HighPassCode, LowPassCode,
                                 // only the low byte counts: 256 is a bypassed band
                                 256 + BandBypass,
                                 // band codes beyond the modes are bypassed peaks
                                 7,
                                 // filter types beyond the list draw flat
                                 HighPassCode + 13, LowPassCode + 19};
    for (std::int32_t code : flat) {
        // Every one of these codes must give exactly 0 at every point, not merely a small value.
        const EqCurve r = Response(1000, code, 2.0f, 12.0f);
        for (float v : r) {
            ASSERT_EQ(v, 0.0f) << "code " << code;
        }
    }
}

TEST(Filters, EveryTypeGivesAFiniteCurveAtEveryFrequency) {
    for (int type = 0; type < FilterTypeCount; ++type) {
        for (std::int32_t base : {HighPassCode, LowPassCode}) {
            // Includes frequencies below 10 Hz and above the grid's top. No filter may give a
            // non-finite value or boost above 0.01 dB.
            for (int hz : {1, 10, 20, 1000, 20200, 20600, 30000}) {
                const EqCurve r = Response(hz, base + type, 0, 0);
                for (float v : r) {
                    ASSERT_TRUE(std::isfinite(v)) << base + type << " at " << hz;
                    ASSERT_LE(v, 0.01f) << base + type << " at " << hz;
                }
            }
        }
    }
}

TEST(Filters, SteeperTypesFallFaster) {
    // One octave below a 1 kHz high-pass (36 steps), by order.
    auto at = [](int type) { return Response(1000, HighPassCode + type, 0, 0)[273 - 36]; };
    EXPECT_GT(at(1), at(3));  // 6 dB vs 12 dB
    EXPECT_GT(at(3), at(6));  // 12 vs 18
    EXPECT_GT(at(6), at(8));  // 18 vs 24
    EXPECT_GT(at(8), at(11)); // 24 vs 36
}

TEST(Filters, FrequencyIsClampedToTenHertz) {
    EXPECT_EQ(Response(3, HighPassCode + 3, 0, 0), Response(10, HighPassCode + 3, 0, 0));
    // Negative frequencies also clamp to 10 Hz.
    EXPECT_EQ(Response(-50, BandPeak, 1.0f, 6.0f), Response(10, BandPeak, 1.0f, 6.0f));
}

} // namespace
} // namespace dq5
