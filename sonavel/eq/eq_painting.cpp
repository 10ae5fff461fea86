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
// Rounds a pixel coordinate with RoundHalfEven to an int.
int Px(double v) {
    return static_cast<int>(RoundHalfEven(v));
}
} // namespace

QImage PaintGrid(const EqGeometry& g) {
    // Fills the background, then draws horizontal lines every 6 dB from -24 to 12 with 0 dB
    // strong, and vertical lines at 2..9 times 10, 100 and 1000 Hz with a strong line at each
    // following decade and a middle line at 20 kHz.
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
    // The frame uses a two-pixel pen: the right line at about Width - 1, the top one row below
    // TopDb's row 0, the bottom at row Height - 1.
    p.setPen(QPen(eqcolour::StrongLine, 2));
    const int right = Px(CurvePoints * g.PixelsPerStep - 1);
    p.drawLine(right, 0, right, h);
    const int top = Px(g.GainToY(TopDb) + 1);
    const int bottom = Px(g.GainToY(BottomDb));
    p.drawLine(0, top, w, top);
    p.drawLine(0, bottom, w, bottom);
    return img;
}

namespace {
// Largest distance of the flattened curve from the true one, in pixels.
constexpr double FlattenTolerance = 0.1;
constexpr double HalfPen = CurvePenWidth / 2;
// A pixel whose centre is this far from the pen's middle line is not touched.
constexpr double PenReach = HalfPen + 0.5;
// Pixels this close to an end of the curve are cut at its flat end.
constexpr double CapZone = PenReach + 2;

double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// Share of a pixel covered by an edge at `distance` beyond its centre (negative: inside).
double EdgeCoverage(double distance) {
    return std::clamp(0.5 - distance, 0.0, 1.0);
}
} // namespace

// Needs at least one segment, since it reads front(); Paint calls it only after the empty check,
// and flat_ then holds the first P0 and each segment's P3 plus the points between.
void CurvePainter::Flatten() {
    flat_.clear();
    flat_.emplace_back(segments_.front().P0.X, segments_.front().P0.Y);
    for (const BezierSegment& s : segments_) {
        // Enough straight pieces that none strays more than the tolerance from the
        // cubic: the bound follows from its largest second difference.
        const double d =
            std::max(Length(s.P0.X - 2 * s.C1.X + s.C2.X, s.P0.Y - 2 * s.C1.Y + s.C2.Y),
                     Length(s.C1.X - 2 * s.C2.X + s.P3.X, s.C1.Y - 2 * s.C2.Y + s.P3.Y));
        // For example, d = 4 gives ceil(sqrt(0.75 * 4 / 0.1)) = ceil(5.48) = 6 pieces, and a
        // straight segment with d = 0 gives 1 piece, so only its end point is added.
        const int n = std::clamp(
            static_cast<int>(std::ceil(std::sqrt(0.75 * d / FlattenTolerance))), 1, 1024);
        // The points between the ends come from the Bernstein form at t = i / n; each segment's P0
        // is not added again, as it was the last point added before.
        for (int i = 1; i < n; ++i) {
            const double t = static_cast<double>(i) / n;
            const double u = 1 - t;
            const double b0 = u * u * u;
            const double b1 = 3 * u * u * t;
            const double b2 = 3 * u * t * t;
            const double b3 = t * t * t;
            flat_.emplace_back(b0 * s.P0.X + b1 * s.C1.X + b2 * s.C2.X + b3 * s.P3.X,
                               b0 * s.P0.Y + b1 * s.C1.Y + b2 * s.C2.Y + b3 * s.P3.Y);
        }
        flat_.emplace_back(s.P3.X, s.P3.Y);
    }
}

// Marks the pixels one straight piece of the curve covers in coverage_, keeping the largest
// coverage any piece gives a pixel, so overlapping pieces at a join do not add up.
void CurvePainter::Cover(QPointF a, QPointF b, bool flatStart, bool flatEnd, int width,
                         int height) {
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x(), b.x()) - PenReach)));
    const int x1 =
        std::min(width - 1, static_cast<int>(std::ceil(std::max(a.x(), b.x()) + PenReach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y(), b.y()) - PenReach)));
    const int y1 =
        std::min(height - 1, static_cast<int>(std::ceil(std::max(a.y(), b.y()) + PenReach)));
    // A piece whose box lies wholly outside the picture marks nothing.
    if (x0 > x1 || y0 > y1) {
        return;
    }
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len = Length(dx, dy);
    // A zero-length piece gets inv = 0, so t is 0 and it draws a round dot around a; its flat ends
    // are turned off because the across distance divides by len.
    const double inv = len > 0 ? 1 / (len * len) : 0;
    auto near = [&](QPointF p) {
        return p.x() + CapZone >= x0 && p.x() - CapZone <= x1 + 1 && p.y() + CapZone >= y0 &&
               p.y() - CapZone <= y1 + 1;
    };
    const bool nearStart = near(start_);
    const bool nearEnd = near(end_);
    flatStart = flatStart && len > 0;
    flatEnd = flatEnd && len > 0;
    for (int y = y0; y <= y1; ++y) {
        // Pixel (x, y) is the square [x, x + 1] x [y, y + 1]; its centre is measured.
        const double py = y + 0.5 - a.y();
        std::uint8_t* row = coverage_.data() + static_cast<std::size_t>(y) * width;
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5 - a.x();
            const double t = (px * dx + py * dy) * inv;
            double cover = 0;
            // Beyond a flat end the coverage is the product of the edges along and across the
            // piece, which squares the stroke off at the end point; a pixel centre 0.2 px past it
            // gets EdgeCoverage(0.2) = 0.3 along.
            if ((t < 0 && flatStart) || (t > 1 && flatEnd)) {
                const double across = std::abs(px * dy - py * dx) / len;
                const double beyond = (t < 0 ? -t : t - 1) * len;
                cover = EdgeCoverage(across - HalfPen) * EdgeCoverage(beyond);
            } else {
                // Elsewhere the distance to the nearest point of the piece decides, which gives
                // round joins; at PenReach or beyond, EdgeCoverage(0.5) would be 0, so such pixels
                // are skipped.
                const double tc = std::clamp(t, 0.0, 1.0);
                const double ex = px - tc * dx;
                const double ey = py - tc * dy;
                const double d2 = ex * ex + ey * ey;
                if (d2 >= PenReach * PenReach) {
                    continue;
                }
                cover = EdgeCoverage(std::sqrt(d2) - HalfPen);
            }
            // Nothing reaches past the flat ends, not even the round joins of the
            // short pieces next to them.
            if (nearStart) {
                const double sx = x + 0.5 - start_.x();
                const double sy = y + 0.5 - start_.y();
                if (sx * sx + sy * sy < CapZone * CapZone) {
                    // A pixel centre 1 px behind the start, against startDir_, gets
                    // EdgeCoverage(1) = 0 and is cleared.
                    cover *= EdgeCoverage(-(sx * startDir_.x() + sy * startDir_.y()));
                }
            }
            if (nearEnd) {
                const double fx = x + 0.5 - end_.x();
                const double fy = y + 0.5 - end_.y();
                if (fx * fx + fy * fy < CapZone * CapZone) {
                    cover *= EdgeCoverage(fx * endDir_.x() + fy * endDir_.y());
                }
            }
            // Coverage is kept as 0..255; touched_ records the row span of each column so that
            // Paint visits only those rows.
            const auto level = static_cast<std::uint8_t>(std::lrint(cover * 255));
            if (level == 0) {
                continue;
            }
            std::uint8_t& c = row[x];
            c = std::max(c, level);
            ColumnSpan& span = touched_[static_cast<std::size_t>(x)];
            span.Top = std::min(span.Top, y);
            span.Bottom = std::max(span.Bottom, y);
        }
    }
}

QRect CurvePainter::Paint(QImage& picture, std::span<const SplinePoint> points,
                          const QColor& colour) {
    // touched_ is reset before the empty check, so a failed paint leaves no span from an earlier
    // call.
    CardinalBezier(points, CurveTension, segments_);
    const int w = picture.width();
    const int h = picture.height();
    touched_.assign(static_cast<std::size_t>(std::max(0, w)), ColumnSpan{h, -1});
    if (segments_.empty() || w <= 0 || h <= 0) {
        return {};
    }
    // The blend writes raw QRgb values, which needs a 32-bit picture.
    if (picture.format() != QImage::Format_RGB32) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    // Between calls every entry of coverage_ is 0: the blend loop below clears each one it uses,
    // and Cover writes only inside the touched spans.
    coverage_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    Flatten();
    // The directions in which the curve leaves its first point and reaches its last.
    auto direction = [](QPointF from, QPointF to) {
        const double len = Length(to.x() - from.x(), to.y() - from.y());
        return len > 0 ? (to - from) / len : QPointF(0, 0);
    };
    start_ = flat_.front();
    end_ = flat_.back();
    // flat_ has at least two points here, the first P0 and the last P3, so flat_[1] and flat_[size
    // - 2] exist.
    startDir_ = direction(flat_[0], flat_[1]);
    endDir_ = direction(flat_[flat_.size() - 2], flat_.back());
    for (std::size_t i = 0; i + 1 < flat_.size(); ++i) {
        // Only the first piece gets a flat start and only the last a flat end; a single piece gets
        // both.
        Cover(flat_[i], flat_[i + 1], i == 0, i + 2 == flat_.size(), w, h);
    }

    const QRgb c = colour.rgb();
    const int cr = qRed(c);
    const int cg = qGreen(c);
    const int cb = qBlue(c);
    auto mix = [](int over, int under, int a) {
        // A rounded blend of over and under by coverage a; over 0, under 255, a 128 gives (32385 +
        // 127) / 255 = 127.
        return (over * a + under * (255 - a) + 127) / 255;
    };
    uchar* bits = picture.bits();
    const auto bpl = static_cast<std::size_t>(picture.bytesPerLine());
    QRect drawn;
    for (int x = 0; x < w; ++x) {
        const ColumnSpan& span = touched_[static_cast<std::size_t>(x)];
        for (int y = span.Top; y <= span.Bottom; ++y) {
            std::uint8_t& a = coverage_[static_cast<std::size_t>(y) * w + x];
            if (a == 0) {
                continue;
            }
            auto* px = reinterpret_cast<QRgb*>(bits + static_cast<std::size_t>(y) * bpl) + x;
            const QRgb under = *px;
            *px =
                qRgb(mix(cr, qRed(under), a), mix(cg, qGreen(under), a), mix(cb, qBlue(under), a));
            a = 0;
        }
        if (span.Top <= span.Bottom) {
            // The result is the bounding rectangle of every column span drawn, empty when nothing
            // was covered.
            drawn |= QRect(x, span.Top, 1, span.Bottom - span.Top + 1);
        }
    }
    return drawn;
}

void BarStarts(std::span<const int> tops, int width, int height, std::vector<int>& starts) {
    // A vertical line of the two-pixel bar pen covers its column and the one to the
    // left, from the bar's top row to the bottom: column x starts at the higher top of
    // bars x and x + 1.
    starts.assign(static_cast<std::size_t>(std::max(0, width)), height);
    // For example, tops {10, 5, 20} and width 2 give starts {5, 5}; tops past width + 1 are
    // ignored and a column with no bar keeps the height.
    const int columns = std::min(static_cast<int>(tops.size()), width + 1);
    for (int x = 0; x < columns; ++x) {
        const int top = std::clamp(tops[static_cast<std::size_t>(x)], 0, height);
        if (x < width) {
            starts[static_cast<std::size_t>(x)] =
                std::min(starts[static_cast<std::size_t>(x)], top);
        }
        if (x > 0) {
            starts[static_cast<std::size_t>(x) - 1] =
                std::min(starts[static_cast<std::size_t>(x) - 1], top);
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
    // Strokes are digit pairs x, y on the box: x in pixels, y in box units.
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
// Each character advances 6 px and a space 2.5 px.
constexpr double GlyphAdvance = 6;
constexpr double SpaceAdvance = 2.5;
constexpr double GlyphHeight = 9; // pixels for the 6 units of the box

double TextWidth(std::string_view text) {
    double w = 0;
    for (char c : text) {
        w += c == ' ' ? SpaceAdvance : GlyphAdvance;
    }
    // The last character's trailing gap is left out: "20Hz" measures 4 * 6 - 1 = 23 px.
    return w > 0 ? w - 1 : 0;
}

void StrokeText(QPainter& p, std::string_view text, double left, double top) {
    // Each of the 6 box units is 1.5 px high; unit 3 gives Px(4.5) = 4.
    const double sy = GlyphHeight / 6;
    double x = left;
    for (char c : text) {
        const auto g =
            std::find_if(Glyphs.begin(), Glyphs.end(), [c](const Glyph& gl) { return gl.C == c; });
        // A character with no glyph draws nothing but still advances.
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
    // save and restore hand the painter back to the caller with its pen, brush and hints as they
    // were.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(eqcolour::AxisText, 1.0));
    p.setBrush(Qt::NoBrush);
    for (const AxisLabel& l : labels) {
        if (!l.Shown) {
            continue;
        }
        const double w = TextWidth(l.Text);
        // A right-aligned text ends 1 px inside the label's right edge; the vertical offset
        // centres the 9-px glyphs, (13 - 9) / 2 = 2 px for the 13-px labels.
        const double left = l.RightAligned ? l.Left + l.Width - w - 1 : l.Left + (l.Width - w) / 2;
        StrokeText(p, l.Text, left, l.Top + (l.Height - GlyphHeight) / 2);
    }
    p.restore();
}

QImage PaintLabelledPicture(const QImage& picture) {
    const EqGeometry g(picture.width(), picture.height());
    // The labels are placed as if the picture's panel sat at (AxisMarginLeft, AxisMarginTop) of
    // the output image.
    QImage out(picture.width() + AxisMarginLeft + AxisMarginRight,
               picture.height() + AxisMarginTop + AxisMarginBottom, QImage::Format_RGB32);
    out.fill(eqcolour::Panel);
    QPainter p(&out);
    p.drawImage(AxisMarginLeft, AxisMarginTop, picture);
    PaintAxisLabels(p, AxisLabels(g, AxisMarginLeft, AxisMarginTop));
    return out;
}

} // namespace dq5
