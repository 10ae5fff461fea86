// Draws the desktop icons of Sonavel and Flashwell at the hicolor sizes, in the programs' colours.
#include "flashwell/ui/pictures.h"
#include "sonavel/ui/style.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

constexpr int Sizes[] = {16, 24, 32, 48, 64, 128, 256};

// Both icons are drawn on a 100 x 100 design grid and scaled, so every size is sharp.
template <typename Paint> QImage Drawn(int size, Paint paint) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    paint(p, size);
    p.end();
    return image;
}

// The editor: its dark panel with the orange EQ curve and two of its points.
void PaintEditor(QPainter& p, int size) {
    using namespace dq5::ui::palette;
    p.setPen(QPen(Border, 2));
    p.setBrush(Panel);
    p.drawRoundedRect(QRectF(4, 4, 92, 92), 14, 14);
    if (size >= 32) {
        p.setPen(QPen(Border, 1));
        for (int i = 1; i < 4; ++i) {
            p.drawLine(QPointF(12, 4 + i * 23), QPointF(88, 4 + i * 23));
        }
    }
    QPainterPath curve;
    const auto y = [](double x) {
        // A bass lift and a dip in the middle, as a user would draw them.
        return 54 - 18 * std::exp(-std::pow((x - 26) / 11, 2)) +
               14 * std::exp(-std::pow((x - 62) / 9, 2));
    };
    curve.moveTo(10, y(10));
    for (double x = 11; x <= 90; x += 1) {
        curve.lineTo(x, y(x));
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Accent, size >= 32 ? 5 : 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);
    if (size >= 24) {
        p.setPen(QPen(Window, 2.5));
        p.setBrush(Text);
        p.drawEllipse(QPointF(26, y(26)), 6.5, 6.5);
        p.drawEllipse(QPointF(62, y(62)), 6.5, 6.5);
    }
}

// The updater: the logo of its dialog, a processor with the arrow of the new firmware.
void PaintUpdater(QPainter& p, int size) {
    const QColor cyan = flashwell::kCyan;
    if (size >= 48) {
        p.setPen(QPen(QColor(150, 150, 150), 2.5));
        for (int i = 0; i < 4; ++i) {
            const double at = 36 + i * 10;
            p.drawLine(QPointF(at, 92), QPointF(at, 99));
            p.drawLine(QPointF(12, at + 2), QPointF(5, at + 2));
            p.drawLine(QPointF(88, at + 2), QPointF(95, at + 2));
        }
    }
    QLinearGradient gradient(0, 36, 0, 92);
    gradient.setColorAt(0, QColor(70, 70, 70));
    gradient.setColorAt(1, QColor(35, 35, 35));
    p.setBrush(gradient);
    p.setPen(QPen(cyan, size >= 32 ? 3 : 5));
    p.drawRoundedRect(QRectF(12, 36, 76, 56), 7, 7);
    if (size >= 32) {
        QFont font;
        font.setBold(true);
        font.setPixelSize(24);
        p.setFont(font);
        p.setPen(cyan);
        p.drawText(QRectF(12, 36, 76, 56), Qt::AlignCenter, QStringLiteral("DQ5"));
    }
    QPainterPath arrow;
    arrow.moveTo(42, 0);
    arrow.lineTo(58, 0);
    arrow.lineTo(58, 14);
    arrow.lineTo(68, 14);
    arrow.lineTo(50, 32);
    arrow.lineTo(32, 14);
    arrow.lineTo(42, 14);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(cyan);
    p.drawPath(arrow);
}

} // namespace

int main(int argc, char** argv) {
    // Icons are drawn into images: no window system is needed, whatever the build machine has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons OUTPUT_FOLDER\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const int size : Sizes) {
        const QString dir = out.filePath(QStringLiteral("%1x%1").arg(size));
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "draw_icons: cannot create %s\n", qPrintable(dir));
            return 1;
        }
        const struct {
            const char* Name;
            QImage Image;
        } icons[] = {{"sonavel.png", Drawn(size, PaintEditor)},
                     {"flashwell.png", Drawn(size, PaintUpdater)}};
        for (const auto& icon : icons) {
            const QString path = QDir(dir).filePath(QLatin1String(icon.Name));
            if (!icon.Image.save(path, "PNG")) {
                std::fprintf(stderr, "draw_icons: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
