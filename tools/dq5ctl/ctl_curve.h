#pragma once
// `dq5ctl curve`: a module's combined EQ response as CSV or as a picture drawn
// like the editor's EQ view, axis labels included.

#include "sonavel/eq/eq_points.h"

#include <QImage>
#include <QSize>

#include <string>

namespace dq5::ctl {

// "index,hz,db" and one row per grid position.
std::string CurveCsv(const EqCurve& curve);

// The curve on the editor's EQ grid (15 dB at the top, -27 dB at the bottom) in a
// picture of `size`, framed by the dB and frequency labels.
QImage CurveImage(const EqCurve& curve, QSize size);

} // namespace dq5::ctl
