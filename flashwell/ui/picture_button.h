#pragma once

// A picture button with a caption, drawn to match the dark skin.

#include <QAbstractButton>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPixmap>

namespace flashwell {

class CXPButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CXPButton(QWidget* parent = nullptr);

    // Picture ids for the normal, mouse-over and pressed looks.
    void SetBitmaps(int normal, int hover, int pressed);
    void SetTextColor(const QColor& normal, const QColor& hover);
    // Caption font height in pixels; smaller sizes are raised to 15.
    void SetCaptionFont(int pixelHeight);
    QFont CaptionFont() const { return m_font; }
    void SetCaptionMargin(int margin);
    void SetCaptionOffset(int offset);

    // The area the caption is laid out in, for a button of w x h.
    static QRect CaptionRect(int width, int height, int margin, int offset);

    bool IsHover() const { return m_bHover; }
    bool IsPressed() const { return m_bPressed; }
    int ShownPicture() const;
    QColor CaptionColor() const { return m_bHover ? m_hoverColor : m_normalColor; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_pictures[3] = {0, 0, 0};
    QPixmap m_pixmaps[3];
    QColor m_normalColor{255, 255, 255};
    QColor m_hoverColor{9, 228, 248};
    QFont m_font;
    int m_margin = 0;
    int m_offset = 0;
    bool m_bHover = false;
    bool m_bPressed = false;
};

} // namespace flashwell
