// CXPButton: picture button with hover and pressed looks and a caption.
#include "flashwell/ui/picture_button.h"

#include "flashwell/ui/fonts.h"
#include "flashwell/ui/pictures.h"

#include <QMouseEvent>
#include <QPainter>

namespace flashwell {

CXPButton::CXPButton(QWidget* parent) : QAbstractButton(parent) {
    // The caption starts at 15 pixels, the same minimum SetCaptionFont keeps.
    m_font = DialogFont(15);
    setCursor(ProgramCursor());
    setMouseTracking(true);
    // Clicking the button never takes keyboard focus from other controls.
    setFocusPolicy(Qt::NoFocus);
}

// The three pictures are normal, hover and pressed, indexed 0 to 2 in both arrays.
void CXPButton::SetBitmaps(int normal, int hover, int pressed) {
    m_pictures[0] = normal;
    m_pictures[1] = hover;
    m_pictures[2] = pressed;
    for (int i = 0; i < 3; ++i) {
        m_pixmaps[i] = Picture(m_pictures[i]);
    }
    // The button takes the size of its picture.
    if (!m_pixmaps[0].isNull()) {
        // With no normal picture, the size is left unchanged and sizeHint falls back to 123×38.
        resize(m_pixmaps[0].size());
    }
    update();
}

void CXPButton::SetTextColor(const QColor& normal, const QColor& hover) {
    m_normalColor = normal;
    m_hoverColor = hover;
    update();
}

void CXPButton::SetCaptionFont(int pixelHeight) {
    // Sizes below 15 are raised to 15: SetCaptionFont(12) draws at 15 pixels.
    m_font.setPixelSize(std::max(pixelHeight, 15));
    update();
}

void CXPButton::SetCaptionMargin(int margin) {
    m_margin = margin;
    update();
}

void CXPButton::SetCaptionOffset(int offset) {
    m_offset = offset;
    update();
}

// The caption occupies the lower half, moved by offset and narrowed by margin. Example: 123×38,
// margin 5, offset 0 gives top 19 and corners (5,19) to (118,38).
QRect CXPButton::CaptionRect(int width, int height, int margin, int offset) {
    const int top = height / 2 + offset;
    return QRect(QPoint(margin, top), QPoint(width - margin, top + height / 2));
}

int CXPButton::ShownPicture() const {
    // The pressed look shows only while the pointer is also over the button; when the pointer is
    // dragged off while held, the normal picture shows.
    if (m_bHover && m_bPressed) {
        return m_pictures[2];
    }
    if (m_bHover) {
        return m_pictures[1];
    }
    return m_pictures[0];
}

QSize CXPButton::sizeHint() const {
    return m_pixmaps[0].isNull() ? QSize(123, 38) : m_pixmaps[0].size();
}

void CXPButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Same choice as ShownPicture, as an index into m_pixmaps.
    const int index = (m_bHover && m_bPressed) ? 2 : (m_bHover ? 1 : 0);
    if (!m_pixmaps[index].isNull()) {
        p.drawPixmap(rect(), m_pixmaps[index]);
    }
    const QString caption = text();
    if (caption.isEmpty()) {
        return;
    }
    // QRect's right/bottom are inclusive; the area ends at the exclusive edge.
    const QRect area = CaptionRect(width(), height(), m_margin, m_offset);
    p.setFont(m_font);
    p.setPen(CaptionColor());
    // TextDontClip lets a caption wider than the area still show in full.
    p.drawText(area.adjusted(0, 0, 1, 1), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
               caption);
}

void CXPButton::enterEvent(QEnterEvent* event) {
    m_bHover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CXPButton::leaveEvent(QEvent* event) {
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CXPButton::mousePressEvent(QMouseEvent* event) {
    // Only the left button changes the look; every press still reaches QAbstractButton for its
    // click handling.
    if (event->button() == Qt::LeftButton) {
        m_bPressed = true;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void CXPButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_bPressed = false;
        update();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace flashwell
