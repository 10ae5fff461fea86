// CCustomerDrawStatic: coloured or transparent static text.
#include "flashwell/ui/drawn_label.h"

#include "flashwell/ui/fonts.h"

#include <QFontMetrics>
#include <QPainter>

namespace flashwell {

CCustomerDrawStatic::CCustomerDrawStatic(QWidget* parent) : QWidget(parent) {
    // The control receives mouse events itself instead of letting them pass through to the widget
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void CCustomerDrawStatic::SetText(const QString& text) {
    m_text = text;
    update();
}

void CCustomerDrawStatic::SetTextColor(const QColor& color) {
    m_textColor = color;
    // Repaint the parent under the control, so transparent text is redrawn
    // over the parent's background.
    if (parentWidget() != nullptr) {
        // The rectangle is widened by one pixel on each side, so edge pixels of the old text are
        // repainted too.
        parentWidget()->update(geometry().adjusted(-1, -1, 1, 1));
    }
    update();
}

void CCustomerDrawStatic::SetBkColor(const QColor& color) {
    m_bkColor = color;
    update();
}

void CCustomerDrawStatic::SetTransparent(bool on) {
    m_transparent = on;
    update();
}

void CCustomerDrawStatic::SetHandCursor(bool on) {
    if (on) {
        setCursor(Qt::PointingHandCursor);
    } else {
        unsetCursor();
    }
}

void CCustomerDrawStatic::SetAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

void CCustomerDrawStatic::SetPixelFont(int pixelHeight, bool bold) {
    setFont(DialogFont(pixelHeight, bold));
    update();
}

void CCustomerDrawStatic::SetShrinkToFit(bool on) {
    m_shrinkToFit = on;
    update();
}

int CCustomerDrawStatic::TextHeight(int width) const {
    // The 10000-pixel height only stops the measuring rectangle from limiting the wrapped height.
    return QFontMetrics(font())
        .boundingRect(QRect(0, 0, width, 10000), Qt::AlignLeft | Qt::TextWordWrap, m_text)
        .height();
}

QFont CCustomerDrawStatic::DrawnFont() const {
    QFont f = font();
    if (m_shrinkToFit) {
        // Steps down one pixel at a time and never below 10, so text still too wide at 10 is cut.
        // Example: a 20-pixel font measuring 150 pixels in a 100-pixel control shrinks until it
        // fits or reaches 10. A point-sized font has pixelSize() -1 and never shrinks.
        while (f.pixelSize() > 10 && QFontMetrics(f).horizontalAdvance(m_text) > width()) {
            f.setPixelSize(f.pixelSize() - 1);
        }
    }
    return f;
}

void CCustomerDrawStatic::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // When transparent, nothing is filled, and the parent's background shows through.
    if (!m_transparent) {
        p.fillRect(rect(), m_bkColor);
    }
    p.setPen(m_textColor);
    p.setFont(DrawnFont());
    p.drawText(rect(), DrawFlags(), m_text);
}

} // namespace flashwell
