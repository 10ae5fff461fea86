// The dialog's pictures, drawn in code in place of bitmap resources.
#include "flashwell/ui/pictures.h"

#include "flashwell/ui/fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace flashwell {

namespace {

// A transparent pixmap painted by `paint` with antialiasing.
template <typename Paint> QPixmap Drawn(int width, int height, Paint paint) {
    // The fill leaves every pixel the callback does not paint transparent. The painter is ended
    // before the pixmap is returned, so all drawing has reached it by then.
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return pixmap;
}

QPixmap Background() {
    // The dialog takes its fixed size from this pixmap, so 800 x 400 is also the window size.
    QPixmap pixmap(800, 400);
    pixmap.fill(QColor(60, 60, 60));
    QPainter p(&pixmap);
    // The top band covers rows 0 to 39, and its dividing line sits on row 40.
    p.fillRect(0, 0, 800, 40, QColor(160, 160, 160));
    p.setPen(QColor(120, 120, 120));
    p.drawLine(0, 40, 799, 40);
    // A thin accent under the band and a frame, so the borderless window has an edge.
    p.fillRect(0, 41, 800, 2, kCyan.darker(160));
    p.setPen(QColor(30, 30, 30));
    // With a one-pixel pen, drawRect(0, 0, 799, 399) puts the frame on the outermost row and
    // column of the 800 x 400 pixmap.
    p.drawRect(0, 0, 799, 399);
    // A quiet panel behind the instructions.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(80, 80, 80));
    p.setBrush(QColor(52, 52, 52));
    // The half-pixel inset centres the one-pixel antialiased border on the panel's outer pixels,
    // 506..793 by 255..395, so it is not smeared across two pixels.
    p.drawRoundedRect(QRectF(kInstructionPanel).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    return pixmap;
}

// Three looks of a 123 x 38 text button: normal, mouse over, pressed.
QPixmap TextButton(int state, bool english) {
    return Drawn(123, 38, [&](QPainter& p) {
        // Only the base colour depends on the language; the shading for each state is the same.
        const QColor base = english ? QColor(42, 70, 92) : QColor(36, 78, 88);
        // The state is 0 for normal, 1 for mouse over and 2 for pressed. Mouse over lightens the
        // top more (170 against 140). Pressed darkens the bottom more (150 against 110) and then
        // swaps the ends, so the gradient runs from dark to light and the button looks pushed in.
        QColor top = base.lighter(state == 1 ? 170 : 140);
        QColor bottom = base.darker(state == 2 ? 150 : 110);
        if (state == 2) {
            std::swap(top, bottom);
        }
        QLinearGradient gradient(0, 0, 0, 38);
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        p.setBrush(gradient);
        p.setPen(QPen(state == 1 ? kCyan : QColor(20, 20, 20), 1.5));
        // The rectangle is inset by one pixel so the 1.5-pixel outline stays inside the 123 x 38
        // pixmap.
        p.drawRoundedRect(QRectF(1, 1, 121, 36), 7, 7);
        // The top highlight is fainter when the button is pressed: alpha 20 against 60.
        p.setPen(QColor(255, 255, 255, state == 2 ? 20 : 60));
        p.drawLine(QPointF(8, 3.5), QPointF(115, 3.5));
    });
}

// 25 x 25 window buttons: 0 minimise, 1 close.
QPixmap WindowButton(int kind, int state) {
    return Drawn(25, 25, [&](QPainter& p) {
        // In its normal state each kind is grey. Mouse over and pressed use red for close and teal
        // for minimise, and pressed is 130 darker than mouse over.
        const QColor fill = state == 0  ? QColor(110, 110, 110)
                            : kind == 1 ? QColor(200, 50, 50)
                                        : QColor(70, 150, 170);
        p.setBrush(state == 2 ? fill.darker(130) : fill);
        p.setPen(QColor(60, 60, 60));
        p.drawRoundedRect(QRectF(1.5, 1.5, 22, 22), 4, 4);
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
        if (kind == 0) {
            p.drawLine(QPointF(7, 16), QPointF(18, 16));
        } else {
            p.drawLine(QPointF(8, 8), QPointF(17, 17));
            p.drawLine(QPointF(17, 8), QPointF(8, 17));
        }
    });
}

// The processor with an arrow into it: firmware going down to the chip.
QPixmap Logo() {
    return Drawn(100, 99, [&](QPainter& p) {
        p.setPen(QPen(QColor(150, 150, 150), 2));
        // There are five pins per side, 8 pixels apart. The top and bottom pins sit at x 34 to 66.
        // The side pins sit at y 42 to 74, which stays within the chip body's rows 40 to 90.
        for (int i = 0; i < 5; ++i) {
            const qreal at = 34 + i * 8;
            p.drawLine(QPointF(at, 40), QPointF(at, 32));
            p.drawLine(QPointF(at, 90), QPointF(at, 98));
            p.drawLine(QPointF(18, at + 8), QPointF(10, at + 8));
            p.drawLine(QPointF(82, at + 8), QPointF(90, at + 8));
        }
        QLinearGradient gradient(0, 40, 0, 90);
        gradient.setColorAt(0, QColor(70, 70, 70));
        gradient.setColorAt(1, QColor(35, 35, 35));
        p.setBrush(gradient);
        p.setPen(QPen(kCyan, 2));
        p.drawRoundedRect(QRectF(18, 40, 64, 50), 5, 5);
        p.setPen(kCyan);
        p.setFont(DialogFont(15, true));
        p.drawText(QRectF(18, 52, 64, 30), Qt::AlignCenter, "DQ5");
        // The shaft spans x 44 to 56 and the head spans x 36 to 64. The tip stops at y 30, just
        // above the top pins, which begin at y 32.
        QPainterPath arrow;
        arrow.moveTo(44, 2);
        arrow.lineTo(56, 2);
        arrow.lineTo(56, 16);
        arrow.lineTo(64, 16);
        arrow.lineTo(50, 30);
        arrow.lineTo(36, 16);
        arrow.lineTo(44, 16);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kCyan);
        p.drawPath(arrow);
    });
}

} // namespace

// Every call draws a new pixmap. Each button owns three consecutive ids, and id minus the base
// gives the state: for example 2008 - kPicClose = 1, which is the close button under the mouse.
// Any other id falls to the default and returns a null pixmap.
QPixmap Picture(int id) {
    switch (id) {
    case kPicBackground:
        return Background();
    case kPicMinimise:
    case kPicMinimise + 1:
    case kPicMinimise + 2:
        return WindowButton(0, id - kPicMinimise);
    case kPicClose:
    case kPicClose + 1:
    case kPicClose + 2:
        return WindowButton(1, id - kPicClose);
    case kPicTextButton:
    case kPicTextButton + 1:
    case kPicTextButton + 2:
        return TextButton(id - kPicTextButton, false);
    case kPicTextButtonEn:
    case kPicTextButtonEn + 1:
    case kPicTextButtonEn + 2:
        return TextButton(id - kPicTextButtonEn, true);
    case kPicLogo:
        return Logo();
    default:
        return {};
    }
}

QCursor ProgramCursor() {
    // The arrow's tip is at (1, 1), which is the hotspot passed to QCursor below.
    const QPixmap pixmap = Drawn(20, 24, [](QPainter& p) {
        QPainterPath shape;
        shape.moveTo(1, 1);
        shape.lineTo(1, 19);
        shape.lineTo(6, 14);
        shape.lineTo(10, 22);
        shape.lineTo(13, 21);
        shape.lineTo(9, 13);
        shape.lineTo(16, 13);
        shape.closeSubpath();
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(kCyan);
        p.drawPath(shape);
    });
    // If the cursor could not be drawn, the standard arrow is used instead.
    if (pixmap.isNull()) {
        return QCursor(Qt::ArrowCursor);
    }
    return QCursor(pixmap, 1, 1);
}

} // namespace flashwell
