#pragma once

// Static text drawn in its own colour, transparent over the dialog by default.

#include <QColor>
#include <QWidget>

namespace flashwell {

class CCustomerDrawStatic : public QWidget {
    Q_OBJECT
public:
    explicit CCustomerDrawStatic(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    void SetTextColor(const QColor& color);
    QColor TextColor() const { return m_textColor; }
    void SetBkColor(const QColor& color);
    void SetTransparent(bool on);
    void SetHandCursor(bool on);
    void SetAlignment(Qt::Alignment alignment);
    void SetPixelFont(int pixelHeight, bool bold);
    // A one-line text that is too long is drawn smaller instead of being cut.
    void SetShrinkToFit(bool on);
    // Height the text takes when wrapped at `width` in the control's font.
    int TextHeight(int width) const;
    // The font the text is drawn in: the control's, or smaller when it shrinks to fit.
    QFont DrawnFont() const;
    // How the text is laid out in the control.
    int DrawFlags() const { return static_cast<int>(m_alignment) | Qt::TextWordWrap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_textColor{0, 0, 0};
    QColor m_bkColor{255, 255, 255};
    bool m_transparent = true;
    bool m_shrinkToFit = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
};

} // namespace flashwell
