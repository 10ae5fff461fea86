// The curve stroke against QPainter's antialiased stroke of the same spline, and
// the columns it reports as drawn over.
#include "sonavel/eq/eq_painting.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace dq5 {
namespace {

// The same spline stroked by QPainter with the pen the view's look was made with.
QImage PainterStroke(const EqGeometry& g, const std::vector<BezierSegment>& segs,
                     const QColor& colour) {
    // Starting from the bare grid means every changed pixel comes from the stroke alone.
    QImage img = PaintGrid(g);
    QPainterPath path;
    // front() needs at least one segment, which the callers here always pass.
    path.moveTo(segs.front().P0.X, segs.front().P0.Y);
    for (const BezierSegment& s : segs) {
        path.cubicTo(s.C1.X, s.C1.Y, s.C2.X, s.C2.Y, s.P3.X, s.P3.Y);
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, CurvePenWidth);
    // Cap and join styles change the stroke's ends and corners, so they must match for the pixel
    // comparison to be like for like.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    p.setPen(pen);
    p.drawPath(path);
    return img;
}

// Gives the largest per-channel difference and ignores alpha; (10, 200, 30) against (14, 190, 30)
// gives 10.
int ChannelDiff(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

struct Shape {
    const char* Name;
    double (*Db)(double x); // x from 0 to 1 across the picture
};

// The peak is a narrow 12 dB bump at x 0.6, and the waves swing between -15 and +3 dB. The filters
// shape reaches 100 dB at x 0.5 and is later clamped to 15 dB.
const std::array<Shape, 4> Shapes = {{
    {"flat", [](double) { return 0.0; }},
    {"peak", [](double x) { return 12 * std::exp(-std::pow((x - 0.6) * 18, 2)); }},
    {"waves", [](double x) { return 9 * std::sin(x * 40) - 6; }},
    // Steep high-pass and low-pass flanks: the curve runs almost upright.
    {"filters", [](double x) { return std::max(-27.0, -300 * std::abs(x - 0.5) + 100); }},
}};

// The parameter is a shape index from 0 to 3 and the picture size.
class CurveStroke : public ::testing::TestWithParam<std::tuple<int, QSize>> {};

TEST_P(CurveStroke, LooksLikeThePainterStroke) {
    const auto [shape, size] = GetParam();
    const EqGeometry g(size.width(), size.height());
    std::vector<SplinePoint> pts;
    for (int j = 0; j < CurvePoints; ++j) {
        // Both x and y are rounded half to even, so both painters receive the same whole-pixel
        // points.
        const double x = RoundHalfEven(j * static_cast<double>(size.width()) / CurvePoints);
        const double db =
            std::clamp(Shapes[static_cast<std::size_t>(shape)].Db(x / size.width()), -27.0, 15.0);
        pts.push_back({x, RoundHalfEven(g.GainToY(db))});
    }
    QImage ours = PaintGrid(g);
    CurvePainter painter;
    // Paint returns the rectangle it drew into. Segments then gives the spline it stroked, so
    // QPainter strokes exactly the same curve.
    const QRect drawn = painter.Paint(ours, pts, eqcolour::CurveNormal);
    const QImage theirs = PainterStroke(g, painter.Segments(), eqcolour::CurveNormal);

    // Antialiasing may shade an edge pixel a little differently; a curve that is
    // shifted, thicker, thinner or broken differs by far more.
    const QImage grid = PaintGrid(g);
    int worst = 0;
    long total = 0;
    int curvePixels = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = theirs.pixel(x, y);
            const int d = ChannelDiff(a, b);
            worst = std::max(worst, d);
            total += d;
            // Pixels that QPainter changed against the grid count as curve pixels and form the
            // divisor for the mean difference.
            if (b != grid.pixel(x, y)) {
                ++curvePixels;
            }
            // Every pixel our stroke changed must lie inside the returned rectangle and inside the
            // span Touched reports for its column.
            if (a != grid.pixel(x, y)) {
                ASSERT_TRUE(drawn.contains(x, y)) << x << "," << y;
                const ColumnSpan& s = painter.Touched()[static_cast<std::size_t>(x)];
                ASSERT_TRUE(s.Top <= y && y <= s.Bottom) << x << "," << y;
            }
        }
    }
    // Needing more curve pixels than columns stops a blank or broken stroke from passing on tiny
    // differences.
    ASSERT_GT(curvePixels, size.width());
    // The limits are a worst channel difference of 48 and a mean of 6 per curve pixel.
    EXPECT_LE(worst, 48) << Shapes[static_cast<std::size_t>(shape)].Name;
    EXPECT_LE(static_cast<double>(total) / curvePixels, 6.0)
        << Shapes[static_cast<std::size_t>(shape)].Name;
}

// Four shapes at three sizes give twelve runs: the design size, a larger one and about half.
INSTANTIATE_TEST_SUITE_P(ShapesAndSizes, CurveStroke,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values(QSize(938, 287), QSize(1660, 601),
                                                              QSize(469, 143))));

TEST(CurveStroke, NothingToDrawLeavesThePicture) {
    const EqGeometry g(100, 60);
    QImage img = PaintGrid(g);
    // QImage shares its data implicitly, so copy() is needed to keep a separate snapshot.
    const QImage before = img.copy();
    CurvePainter painter;
    const std::array<SplinePoint, 1> one = {{{10, 10}}};
    // A single point makes no segment, so Paint draws nothing and returns an empty rectangle.
    EXPECT_TRUE(painter.Paint(img, one, eqcolour::CurveNormal).isEmpty());
    EXPECT_EQ(img, before);
}

} // namespace
} // namespace dq5
