#pragma once
// A cardinal spline through a run of points, as the cubic Bézier segments that
// draw it.

#include <span>
#include <vector>

namespace dq5 {

struct SplinePoint {
    double X = 0;
    double Y = 0;
    friend bool operator==(const SplinePoint&, const SplinePoint&) = default;
};

// Segment i runs from point i (P0) to point i + 1 (P3) with the control points C1, C2.
struct BezierSegment {
    SplinePoint P0, C1, C2, P3;
};

// Fills `out` with the points.size() - 1 segments of the cardinal spline of the
// given tension (0: straight lines; 0.5: Catmull-Rom). The tangent at point i is
// tension * (P[i+1] - P[i-1]); the end points use themselves as the missing
// neighbour. `out` keeps its capacity, so a caller that reuses it does not allocate.
void CardinalBezier(std::span<const SplinePoint> points, double tension,
                    std::vector<BezierSegment>& out);

} // namespace dq5
