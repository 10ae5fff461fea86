#pragma once
// Drawing of the EQ picture with QtGui: the grid, the curve, the analyser bars
// and (for pictures made outside the editor) the axis labels.

#include "sonavel/eq/cardinal_spline.h"
#include "sonavel/eq/eq_geometry.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>

#include <cstdint>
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

// Rows [Top, Bottom] of one picture column; none when Top > Bottom.
struct ColumnSpan {
    int Top = 0;
    int Bottom = -1;
};

// Draws the cardinal spline through `points` with an antialiased pen of
// CurvePenWidth. The curve is stroked here rather than by QPainter: each pixel
// near the flattened curve takes the part of the pen that covers it, which on a
// large picture costs a small part of a general path stroke and looks the same.
// Keeps its buffers between calls.
class CurvePainter {
public:
    // Returns the rectangle drawn over (empty when nothing was drawn); the rows
    // drawn over in each column are in Touched().
    QRect Paint(QImage& picture, std::span<const SplinePoint> points, const QColor& colour);
    const std::vector<BezierSegment>& Segments() const { return segments_; }
    // One span per picture column of the last Paint.
    std::span<const ColumnSpan> Touched() const { return touched_; }

private:
    void Flatten();
    // Coverage of the pen along a -> b into coverage_; a flat end where the curve
    // starts or stops, round joins elsewhere.
    void Cover(QPointF a, QPointF b, bool flatStart, bool flatEnd, int width, int height);

    std::vector<BezierSegment> segments_;
    std::vector<QPointF> flat_;
    QPointF start_, startDir_, end_, endDir_; // the flat ends
    std::vector<std::uint8_t> coverage_;      // a byte per pixel, zero outside the curve's spans
    std::vector<ColumnSpan> touched_;
};

// First row of the analyser bars in each picture column (height: no bar) for bars
// from the bottom row up to row tops[x] at every column x.
void BarStarts(std::span<const int> tops, int width, int height, std::vector<int>& starts);

// The font of the axis labels.
QFont AxisLabelFont();

// Draws the shown axis labels for pictures made without widgets. The texts are
// stroked from built-in glyphs, so no font database (and no GUI application
// object) is needed.
void PaintAxisLabels(QPainter& p, const std::vector<AxisLabel>& labels);

// The picture inside the axis margins with its labels drawn, as the view shows it.
QImage PaintLabelledPicture(const QImage& picture);

} // namespace dq5
