// Picture geometry, page movement rules, axis labels and the curve spline.
#include "sonavel/eq/cardinal_spline.h"
#include "sonavel/eq/eq_geometry.h"
#include "sonavel/eq/filter_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dq5 {
namespace {

// The expected ends show the frequency axis runs from 10 Hz at x 0 to 24000 Hz at the full width
// of 938, and the gain axis runs from +15 dB at y 0 to -27 dB at y 286, one less than the height
// of 287.
TEST(EqGeometry, AxesSpanTheGridAndTheDbRange) {
    const EqGeometry g(938, 287);
    EXPECT_NEAR(g.FreqToX(10), 0, 1e-9);
    EXPECT_NEAR(g.FreqToX(24000), 938, 1e-6);
    EXPECT_NEAR(g.GainToY(15), 0, 1e-12);
    EXPECT_NEAR(g.GainToY(-27), 286, 1e-9);
    for (double f : {19.5, 100.0, 1000.0, 20600.0}) {
        // The tolerance grows with f, so each frequency is held to the same relative precision
        // whether it is 19.5 Hz or 20600 Hz.
        EXPECT_NEAR(g.XToFreq(g.FreqToX(f)), f, f * 1e-12);
    }
    for (double db : {-24.0, 0.0, 3.5, 12.0}) {
        EXPECT_NEAR(g.YToGain(g.GainToY(db)), db, 1e-12);
    }
    // One grid step per position at the design width times the picture's scale.
    EXPECT_NEAR(g.FreqToX(1000) / g.PixelsPerStep, GridIndex(1000), 0.5);
}

// Each row gives a page and point index with the expected movement rule and whether a bypassed
// point may not be moved; a band index and a filter index on the same page can differ, as 19 and
// 21 on the microphone page show.
TEST(EqGeometry, PageRulesForBandAndFilterPoints) {
    const struct {
        int page;
        int index;
        PointMove move;
        bool bypassBlocks;
    } cases[] = {
        {page::Music, 14, PointMove::Free, true},
        {page::Music, 20, PointMove::HorizontalOnly, true},
        {page::Microphone, 19, PointMove::Free, true},
        {page::Microphone, 21, PointMove::HorizontalOnly, false},
        {page::Effects, 7, PointMove::HorizontalOnly, false},
        {page::Outputs, 9, PointMove::Free, true},
        {page::Outputs, 20, PointMove::HorizontalOnly, false},
        {page::Hint, 5, PointMove::None, false},
        {page::Recording, 20, PointMove::None, false},
        {page::Aux, 5, PointMove::Free, true},
        {page::System, 20, PointMove::Free, false},
        {page::DynamicEq, 2, PointMove::Free, true},
        {page::DynamicEq, 3, PointMove::None, false},
    };
    for (const auto& c : cases) {
        // The streamed page/index pair names the failing row, since the whole table runs in one
        // test.
        EXPECT_EQ(PointMoveRule(c.page, c.index), c.move) << c.page << "/" << c.index;
        EXPECT_EQ(BypassBlocksMove(c.page, c.index), c.bypassBlocks) << c.page << "/" << c.index;
    }
}

// Labels 0 to 10 are the gain labels, stepping 6 dB up from -24, so label 4 is 0 dB and label 6 is
// 12 dB; label 7 would be 18 dB and is hidden. Labels 11 to 20 are the frequency labels.
TEST(AxisLabels, NamesTextsAndPlaces) {
    const EqGeometry g(938, 287);
    // 46 and 6 act as the picture's left and top offsets, as the expected Left and Top values
    // below show.
    const std::vector<AxisLabel> labels = AxisLabels(g, 46, 6);
    ASSERT_EQ(labels.size(), 21u);
    EXPECT_EQ(labels[0].Name, "EQLabelY0");
    EXPECT_EQ(labels[0].Text, "-24dB - ");
    EXPECT_EQ(labels[6].Text, "12dB - ");
    EXPECT_TRUE(labels[6].Shown);
    EXPECT_FALSE(labels[7].Shown);
    EXPECT_EQ(labels[4].Text, "0dB - ");
    // Gain labels sit left of the picture: 46 - 40 - 2 gives x 4.
    EXPECT_EQ(labels[4].Left, 46 - 40 - 2);
    EXPECT_EQ(labels[4].Top, static_cast<int>(std::lround(g.GainToY(0))) + 6 - 6);
    EXPECT_EQ(labels[11].Name, "EQLabelX11");
    EXPECT_EQ(labels[11].Text, "20Hz");
    EXPECT_EQ(labels[16].Text, "1KHz");
    // Frequency labels start 18 pixels left of their frequency's rounded x, shifted by the 46
    // offset, and sit just below the picture at 6 + 287 = 293.
    EXPECT_EQ(labels[16].Left, static_cast<int>(std::lround(g.FreqToX(1000))) + 46 - 18);
    EXPECT_EQ(labels[16].Top, 6 + 287);
    EXPECT_EQ(labels[20].Name, "EQLabelX20");
    EXPECT_EQ(labels[20].Text, "20KHz");
}

TEST(CardinalSpline, SegmentsRunThroughEveryPoint) {
    const std::vector<SplinePoint> pts = {{0, 5}, {3, 9}, {7, 2}, {12, 4}, {13, 13}};
    std::vector<BezierSegment> segs;
    // CardinalBezier writes one segment for each pair of neighbouring points, so five points give
    // four segments.
    CardinalBezier(pts, 0.4, segs);
    ASSERT_EQ(segs.size(), pts.size() - 1);
    for (std::size_t i = 0; i < segs.size(); ++i) {
        EXPECT_EQ(segs[i].P0, pts[i]);
        EXPECT_EQ(segs[i].P3, pts[i + 1]);
    }
    // Tangents are continuous: the control points on either side of a point are
    // collinear with it and mirror each other.
    for (std::size_t i = 1; i < segs.size(); ++i) {
        const SplinePoint& p = pts[i];
        // C2 of the segment before a point and C1 of the segment after it lie at equal and
        // opposite offsets from that point.
        EXPECT_NEAR(p.X - segs[i - 1].C2.X, segs[i].C1.X - p.X, 1e-12);
        EXPECT_NEAR(p.Y - segs[i - 1].C2.Y, segs[i].C1.Y - p.Y, 1e-12);
    }
    // Tension 0.4: the control point lies 0.4/3 of the neighbours' span away.
    EXPECT_NEAR(segs[1].C1.X, 3 + 0.4 / 3 * (7 - 0), 1e-12);
    // For point (7, 2) the neighbours are y 9 and 4, so C2.Y is 2 - 0.4 / 3 * (4 - 9), about
    // 2.667.
    EXPECT_NEAR(segs[1].C2.Y, 2 - 0.4 / 3 * (4 - 9), 1e-12);
}

TEST(CardinalSpline, ZeroTensionIsStraightAndShortInputsGiveNothing) {
    const std::vector<SplinePoint> pts = {{0, 0}, {4, 8}, {10, 2}};
    std::vector<BezierSegment> segs;
    CardinalBezier(pts, 0.0, segs);
    ASSERT_EQ(segs.size(), 2u);
    // With tension 0 the control points fall on the segment's ends, so each segment is a straight
    // line.
    EXPECT_EQ(segs[0].C1, pts[0]);
    EXPECT_EQ(segs[0].C2, pts[1]);
    // The same segs vector is reused, so an empty result shows that CardinalBezier clears its
    // output before it fills it.
    CardinalBezier(std::vector<SplinePoint>{{1, 1}}, 0.4, segs);
    EXPECT_TRUE(segs.empty());
}

} // namespace
} // namespace dq5
