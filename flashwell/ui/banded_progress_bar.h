#pragma once

// A horizontal progress bar filled in bands, with an optional percentage.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace flashwell {

class CGradientProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CGradientProgressCtrl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void SetStep(int step) { m_step = step; }
    void SetPos(int position);
    int GetPos() const { return m_position; }
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    void SetStartColor(const QColor& color);
    void SetEndColor(const QColor& color);
    void SetBkColor(const QColor& color);
    void SetTextColor(const QColor& color);
    void ShowPercent(bool on);

    // The bar as it is painted, drawn off-screen first.
    QImage Render() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_step = 10;
    int m_position = 0;
    QColor m_startColor{255, 0, 0};
    QColor m_endColor{0, 0, 255};
    QColor m_bkColor;
    QColor m_textColor{55, 55, 55};
    bool m_showPercent = false;
};

} // namespace flashwell
