// QtGui drawing of the EQ grid, curve, analyser bars and axis label texts.
#include "sonavel/eq/eq_painting.h"

#include "sonavel/eq/filter_response.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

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

QRect CurvePainter::Paint(QImage& picture, std::span<const SplinePoint> points,
                          const QColor& colour) {
    CardinalBezier(points, CurveTension, segments_);
    if (segments_.empty()) {
        return {};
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
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    p.setPen(pen);
    p.drawPath(path_);
    // A Bezier stays inside its control points; the pen and its smoothing reach a
    // little further.
    const int reach = static_cast<int>(std::ceil(CurvePenWidth)) + 1;
    return path_.controlPointRect().toAlignedRect().adjusted(-reach, -reach, reach, reach);
}

void PaintBars(QImage& picture, std::span<const int> tops) {
    if (picture.format() != QImage::Format_RGB32) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    // A vertical line of the two-pixel bar pen covers its column and the one to the
    // left, from the bar's top row to the bottom: column x starts at the higher top of
    // bars x and x + 1. Written row by row.
    const int w = picture.width();
    const int h = picture.height();
    const int columns = std::min(static_cast<int>(tops.size()), w + 1);
    std::vector<int> start(static_cast<std::size_t>(w), h);
    for (int x = 0; x < columns; ++x) {
        const int top = tops[static_cast<std::size_t>(x)];
        if (x < w) {
            start[static_cast<std::size_t>(x)] = std::min(start[static_cast<std::size_t>(x)], top);
        }
        if (x > 0) {
            start[static_cast<std::size_t>(x) - 1] =
                std::min(start[static_cast<std::size_t>(x) - 1], top);
        }
    }
    const QRgb colour = eqcolour::Bars.rgb();
    const int first = std::max(0, *std::min_element(start.begin(), start.end()));
    for (int y = first; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            line[x] = start[static_cast<std::size_t>(x)] <= y ? colour : line[x];
        }
    }
}

QFont AxisLabelFont() {
    QFont f;
    f.setPixelSize(10);
    return f;
}

namespace {

// Stroke glyphs on a 4 x 6 box (y down) for the characters of the axis labels.
struct Glyph {
    char C;
    const char* Strokes; // polylines of "xy" digit pairs, separated by '|'
};
constexpr std::array<Glyph, 17> Glyphs = {{
    {'0', "10304145363516050110"},
    {'1', "1120|2026"},
    {'2', "004043030646"},
    {'3', "00404606|0343"},
    {'4', "300444|3036"},
    {'5', "400003434606"},
    {'6', "400006464303"},
    {'7', "004046"},
    {'8', "0040460600|0343"},
    {'9', "430300404606"},
    {'-', "1333"},
    {'d', "4046060343"},
    {'B', "003041423303|33444536060600"},
    {'H', "0006|4046|0343"},
    {'z', "03430646"},
    {'K', "0006|400346"},
    {' ', ""},
}};
constexpr double GlyphAdvance = 6;
constexpr double SpaceAdvance = 2.5;
constexpr double GlyphHeight = 9; // pixels for the 6 units of the box

double TextWidth(std::string_view text) {
    double w = 0;
    for (char c : text) {
        w += c == ' ' ? SpaceAdvance : GlyphAdvance;
    }
    return w > 0 ? w - 1 : 0;
}

void StrokeText(QPainter& p, std::string_view text, double left, double top) {
    const double sy = GlyphHeight / 6;
    double x = left;
    for (char c : text) {
        const auto g =
            std::find_if(Glyphs.begin(), Glyphs.end(), [c](const Glyph& gl) { return gl.C == c; });
        if (g != Glyphs.end()) {
            QPainterPath path;
            bool start = true;
            for (const char* s = g->Strokes; *s != '\0';) {
                if (*s == '|') {
                    start = true;
                    ++s;
                    continue;
                }
                // Whole pixels plus a half: one-pixel strokes stay sharp.
                const QPointF pt(std::floor(x) + (s[0] - '0') + 0.5,
                                 std::floor(top) + Px((s[1] - '0') * sy) + 0.5);
                start ? path.moveTo(pt) : path.lineTo(pt);
                start = false;
                s += 2;
            }
            p.drawPath(path);
        }
        x += c == ' ' ? SpaceAdvance : GlyphAdvance;
    }
}

} // namespace

void PaintAxisLabels(QPainter& p, const std::vector<AxisLabel>& labels) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(eqcolour::AxisText, 1.0));
    p.setBrush(Qt::NoBrush);
    for (const AxisLabel& l : labels) {
        if (!l.Shown) {
            continue;
        }
        const double w = TextWidth(l.Text);
        const double left = l.RightAligned ? l.Left + l.Width - w - 1 : l.Left + (l.Width - w) / 2;
        StrokeText(p, l.Text, left, l.Top + (l.Height - GlyphHeight) / 2);
    }
    p.restore();
}

QImage PaintLabelledPicture(const QImage& picture) {
    const EqGeometry g(picture.width(), picture.height());
    QImage out(picture.width() + AxisMarginLeft + AxisMarginRight,
               picture.height() + AxisMarginTop + AxisMarginBottom, QImage::Format_RGB32);
    out.fill(eqcolour::Panel);
    QPainter p(&out);
    p.drawImage(AxisMarginLeft, AxisMarginTop, picture);
    PaintAxisLabels(p, AxisLabels(g, AxisMarginLeft, AxisMarginTop));
    return out;
}

} // namespace dq5
