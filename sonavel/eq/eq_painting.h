#pragma once
// Drawing of the EQ picture with QtGui: the grid, the curve, the analyser bars
// and (for pictures made outside the editor) the axis labels.

#include "sonavel/eq/cardinal_spline.h"
#include "sonavel/eq/eq_geometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRect>

#include <span>
#include <vector>

class QPainter;

namespace dq5 {

namespace eqcolour {
inline const QColor Background(23, 23, 23);
inline const QColor StrongLine(110, 110, 110);
inline const QColor MiddleLine(60, 60, 60);
inline const QColor WeakLine(43, 43, 43);
inline const QColor Bars(62, 62, 255);
inline const QColor CurveNormal(246, 152, 62);  // page switch
inline const QColor CurveManual(250, 102, 20);  // auto/manual buttons, manual
inline const QColor CurveLocked(172, 172, 172); // outputs in automatic mode
inline const QColor AxisText(255, 255, 255);
inline const QColor Panel(32, 32, 32); // around the picture, behind the axis labels
} // namespace eqcolour

inline constexpr double CurveTension = 0.4;
inline constexpr double CurvePenWidth = 1.8;
inline constexpr int BarPenWidth = 2;

// A fresh picture of the geometry's size holding the empty grid.
QImage PaintGrid(const EqGeometry& g);

// Draws the cardinal spline through `points` with the antialiased curve pen.
// Keeps its buffers between calls.
class CurvePainter {
public:
    // Returns the rectangle the curve may have touched (empty when nothing was drawn).
    QRect Paint(QImage& picture, std::span<const SplinePoint> points, const QColor& colour);
    const std::vector<BezierSegment>& Segments() const { return segments_; }

private:
    std::vector<BezierSegment> segments_;
    QPainterPath path_;
};

// Vertical bars from the bottom row up to row tops[x] for every column x.
void PaintBars(QImage& picture, std::span<const int> tops);

// The font of the axis labels.
QFont AxisLabelFont();

// Draws the shown axis labels for pictures made without widgets. The texts are
// stroked from built-in glyphs, so no font database (and no GUI application
// object) is needed.
void PaintAxisLabels(QPainter& p, const std::vector<AxisLabel>& labels);

// The picture inside the axis margins with its labels drawn, as the view shows it.
QImage PaintLabelledPicture(const QImage& picture);

} // namespace dq5
