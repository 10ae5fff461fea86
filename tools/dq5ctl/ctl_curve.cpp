// `dq5ctl curve` output: CSV rows, or the EQ view's grid, curve and axis labels.
#include "tools/dq5ctl/ctl_curve.h"

#include "sonavel/eq/eq_geometry.h"
#include "sonavel/eq/eq_painting.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace dq5::ctl {

namespace {
double GridHz(int index) {
    return std::pow(10.0, index * DecadeSpan / CurvePoints + 1.0);
}
} // namespace

std::string CurveCsv(const EqCurve& curve) {
    std::string out = "index,hz,db\n";
    char line[64];
    for (int i = 0; i < GridPositions; ++i) {
        std::snprintf(line, sizeof line, "%d,%.2f,%.4f\n", i, GridHz(i),
                      static_cast<double>(curve[static_cast<std::size_t>(i)]));
        out += line;
    }
    return out;
}

QImage CurveImage(const EqCurve& curve, QSize size) {
    const EqGeometry g(size.width(), size.height());
    QImage picture = PaintGrid(g);
    std::array<SplinePoint, GridPositions> samples{};
    CurveSamplesOf(curve, g, samples);
    CurvePainter painter;
    // The view draws through the first N points; the last grid value is never drawn.
    painter.Paint(picture, std::span<const SplinePoint>(samples.data(), CurvePoints),
                  eqcolour::CurveNormal);
    return PaintLabelledPicture(picture);
}

} // namespace dq5::ctl
