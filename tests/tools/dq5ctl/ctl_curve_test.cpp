// dq5ctl's curve picture: the view's grid and curve inside the axis labels, drawn
// with no GUI application object (dq5ctl runs as a console program).
#include "sonavel/eq/eq_geometry.h"
#include "sonavel/eq/eq_painting.h"
#include "tools/dq5ctl/ctl_curve.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace dq5 {
namespace {

int BrightPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            n += qGray(img.pixel(x, y)) > 140 ? 1 : 0;
        }
    }
    return n;
}

TEST(CurveImage, GridCurveAndAxisLabels) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EqCurve flat{};
    const QImage img = ctl::CurveImage(flat, QSize(938, 287));
    ASSERT_EQ(img.size(), QSize(938 + AxisMarginLeft + AxisMarginRight,
                                287 + AxisMarginTop + AxisMarginBottom));

    // Away from the 0 dB curve the picture is the view's grid, pixel for pixel.
    const QImage grid = PaintGrid(EqGeometry(938, 287));
    const int row = static_cast<int>(std::lround(EqGeometry(938, 287).GainToY(-12)));
    for (int x = 0; x < 938; ++x) {
        ASSERT_EQ(img.pixel(x + AxisMarginLeft, row + AxisMarginTop), grid.pixel(x, row)) << x;
    }
    // The curve runs along the 0 dB row in the curve colour.
    const int zero = static_cast<int>(std::lround(EqGeometry(938, 287).GainToY(0)));
    const QColor c = img.pixelColor(AxisMarginLeft + 400, AxisMarginTop + zero);
    EXPECT_GT(c.red(), 180);
    EXPECT_LT(c.blue(), 120);

    // Every shown label has text drawn in its box; the hidden ones (above +12 dB) none.
    for (const AxisLabel& l : AxisLabels(EqGeometry(938, 287), AxisMarginLeft, AxisMarginTop)) {
        const QRect box = QRect(l.Left, l.Top, l.Width, l.Height).intersected(img.rect());
        if (l.Shown) {
            EXPECT_GT(BrightPixels(img, box), 10) << l.Name;
        }
    }
    EXPECT_EQ(BrightPixels(img, QRect(0, 0, AxisMarginLeft - 2, 3)), 0);
}

} // namespace
} // namespace dq5
