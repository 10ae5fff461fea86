#include "tools/dq5ctl/ctl_curve.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace dq5::ctl {

namespace {
constexpr double TopDb = 15;
constexpr double BottomDb = -27;
const QColor Background(23, 23, 23);
const QColor Strong(110, 110, 110);
const QColor Middle(60, 60, 60);
const QColor CurvePen(246, 152, 62);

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
    QImage img(size, QImage::Format_RGB32);
    img.fill(Background);
    const double w = size.width();
    const double h = size.height();
    const double perStep = w / CurvePoints;
    auto freqToX = [&](double f) {
        return (std::log10(f) - 1) / DecadeSpan * CurvePoints * perStep;
    };
    auto gainToY = [&](double g) { return (TopDb - g) / (TopDb - BottomDb) * (h - 1); };

    QPainter p(&img);
    for (int g = -24; g <= 12; g += 6) {
        p.setPen(QPen(g == 0 ? Strong : Middle, 1));
        p.drawLine(QPointF(0, gainToY(g)), QPointF(w, gainToY(g)));
    }
    p.setPen(QPen(Strong, 1));
    p.drawLine(QPointF(0, 0), QPointF(0, h));
    for (double decade : {10.0, 100.0, 1000.0}) {
        for (int k = 2; k <= 10; ++k) {
            const double f = decade * k;
            const bool strong = k == 10;
            p.setPen(QPen(strong ? Strong : Middle, 1));
            p.drawLine(QPointF(freqToX(f), 0), QPointF(freqToX(f), h));
        }
    }
    p.setPen(QPen(Middle, 1));
    p.drawLine(QPointF(freqToX(20000), 0), QPointF(freqToX(20000), h));
    p.setPen(QPen(Strong, 2));
    p.drawLine(QPointF(CurvePoints * perStep - 1, 0), QPointF(CurvePoints * perStep - 1, h));
    p.drawLine(QPointF(0, gainToY(TopDb) + 1), QPointF(w, gainToY(TopDb) + 1));
    p.drawLine(QPointF(0, gainToY(BottomDb)), QPointF(w, gainToY(BottomDb)));

    QPainterPath path;
    for (int i = 0; i < CurvePoints; ++i) {
        const QPointF pt(i * perStep, gainToY(curve[static_cast<std::size_t>(i)]));
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(CurvePen, 1.8));
    p.drawPath(path);
    p.end();
    return img;
}

} // namespace dq5::ctl
