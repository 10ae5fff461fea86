// QtGui drawing of the EQ grid, curve, analyser bars and axis label texts.
#include "sonavel/eq/eq_painting.h"

#include "sonavel/eq/filter_response.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace dq5 {

namespace {
int Px(double v) {
    return static_cast<int>(RoundHalfEven(v));
}
} // namespace

QImage PaintGrid(const EqGeometry& g) {
    QImage img(g.Width, g.Height, QImage::Format_RGB32);
    img.fill(eqcolour::Background);
    QPainter p(&img);
    const int w = g.Width;
    const int h = g.Height;
    for (int db = -24; db <= 12; db += 6) {
        p.setPen(QPen(db == 0 ? eqcolour::StrongLine : eqcolour::MiddleLine, 1));
        const int y = Px(g.GainToY(db));
        p.drawLine(0, y, w, y);
    }
    auto vertical = [&](double hertz, const QColor& c) {
        p.setPen(QPen(c, 1));
        const int x = Px(g.FreqToX(hertz));
        p.drawLine(x, 0, x, h);
    };
    p.setPen(QPen(eqcolour::StrongLine, 1));
    p.drawLine(0, 0, 0, h);
    for (double decade : {10.0, 100.0, 1000.0}) {
        for (int k = 2; k <= 9; ++k) {
            vertical(decade * k, eqcolour::MiddleLine);
        }
        vertical(decade * 10, eqcolour::StrongLine);
    }
    vertical(20000, eqcolour::MiddleLine);
    p.setPen(QPen(eqcolour::StrongLine, 2));
    const int right = Px(CurvePoints * g.PixelsPerStep - 1);
    p.drawLine(right, 0, right, h);
    const int top = Px(g.GainToY(TopDb) + 1);
    const int bottom = Px(g.GainToY(BottomDb));
    p.drawLine(0, top, w, top);
    p.drawLine(0, bottom, w, bottom);
    return img;
}

void CurvePainter::Paint(QImage& picture, std::span<const SplinePoint> points,
                         const QColor& colour) {
    CardinalBezier(points, CurveTension, segments_);
    if (segments_.empty()) {
        return;
    }
    path_.clear();
    path_.reserve(static_cast<int>(segments_.size()) * 3 + 1);
    path_.moveTo(segments_.front().P0.X, segments_.front().P0.Y);
    for (const BezierSegment& s : segments_) {
        path_.cubicTo(s.C1.X, s.C1.Y, s.C2.X, s.C2.Y, s.P3.X, s.P3.Y);
    }
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, CurvePenWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPath(path_);
}

void PaintBars(QImage& picture, std::span<const double> rows) {
    QPainter p(&picture);
    p.setPen(QPen(eqcolour::Bars, BarPenWidth));
    const int h = picture.height();
    for (std::size_t x = 0; x < rows.size(); ++x) {
        const int top = Px(rows[x]);
        if (top < h) {
            p.drawLine(static_cast<int>(x), h, static_cast<int>(x), top);
        }
    }
}

QFont AxisLabelFont() {
    QFont f;
    f.setPixelSize(10);
    return f;
}

void PaintAxisLabels(QPainter& p, const std::vector<AxisLabel>& labels) {
    p.save();
    p.setFont(AxisLabelFont());
    p.setPen(eqcolour::AxisText);
    for (const AxisLabel& l : labels) {
        if (!l.Shown) {
            continue;
        }
        const Qt::Alignment a =
            (l.RightAligned ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
        p.drawText(QRect(l.Left, l.Top, l.Width, l.Height), static_cast<int>(a),
                   QString::fromStdString(l.Text));
    }
    p.restore();
}

} // namespace dq5
