#pragma once
// `dq5ctl curve`: a module's combined EQ response as CSV or as a picture on the
// editor's grid.

#include "sonavel/eq/eq_points.h"

#include <QImage>
#include <QSize>

#include <string>

namespace dq5::ctl {

// "index,hz,db" and one row per grid position.
std::string CurveCsv(const EqCurve& curve);

// The curve on the editor's EQ grid (15 dB at the top, -27 dB at the bottom).
QImage CurveImage(const EqCurve& curve, QSize size);

} // namespace dq5::ctl
