// Cardinal spline to Bézier segments.
#include "sonavel/eq/cardinal_spline.h"

#include <algorithm>

namespace dq5 {

void CardinalBezier(std::span<const SplinePoint> points, double tension,
                    std::vector<BezierSegment>& out) {
    // Fewer than two points leave `out` empty.
    out.clear();
    const std::size_t n = points.size();
    if (n < 2) {
        return;
    }
    // A Hermite tangent m becomes a Bézier control point one third along it.
    const double k = tension / 3.0;
    // Clamping the index makes a missing neighbour repeat the end point: at(-1) is point 0, and
    // at(n) is point n - 1.
    auto at = [&](std::ptrdiff_t i) {
        return points[static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
    };
    for (std::size_t s = 0; s + 1 < n; ++s) {
        const auto i = static_cast<std::ptrdiff_t>(s);
        const SplinePoint p0 = at(i);
        const SplinePoint p1 = at(i + 1);
        const SplinePoint before = at(i - 1);
        const SplinePoint after = at(i + 2);
        BezierSegment seg;
        seg.P0 = p0;
        seg.P3 = p1;
        // Take the points (0,0), (3,0), (6,0) with tension 0.5, so k = 1/6. For segment 0,
        // `before` is point 0, giving C1 = (0 + 3/6, 0) = (0.5, 0) and C2 = (3 - 6/6, 0) = (2, 0).
        seg.C1 = {p0.X + k * (p1.X - before.X), p0.Y + k * (p1.Y - before.Y)};
        seg.C2 = {p1.X - k * (after.X - p0.X), p1.Y - k * (after.Y - p0.Y)};
        out.push_back(seg);
    }
}

} // namespace dq5
