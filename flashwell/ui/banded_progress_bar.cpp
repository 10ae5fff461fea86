// CGradientProgressCtrl: the banded progress bar with its percentage.
#include "flashwell/ui/banded_progress_bar.h"

#include "flashwell/core/progress_math.h"

#include <QPainter>

namespace flashwell {

namespace {
// Alpha is dropped.
Rgb ToRgb(const QColor& c) {
    return {c.red(), c.green(), c.blue()};
}
} // namespace

CGradientProgressCtrl::CGradientProgressCtrl(QWidget* parent)
    : QWidget(parent), m_bkColor(palette().color(QPalette::Button)) {}

void CGradientProgressCtrl::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    update();
}

void CGradientProgressCtrl::SetPos(int position) {
    m_position = position;
    update();
}

void CGradientProgressCtrl::SetStartColor(const QColor& color) {
    m_startColor = color;
    update();
}

void CGradientProgressCtrl::SetEndColor(const QColor& color) {
    m_endColor = color;
    update();
}

void CGradientProgressCtrl::SetBkColor(const QColor& color) {
    m_bkColor = color;
    update();
}

void CGradientProgressCtrl::SetTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void CGradientProgressCtrl::ShowPercent(bool on) {
    m_showPercent = on;
    update();
}

// Takes the band count, fill target and label from PlanProgress, then paints start-colour bands
// left to right; the band whose right edge first passes fillTarget is still drawn, and everything
// right of that edge is painted in the background colour.
QImage CGradientProgressCtrl::Render() const {
    const int w = width();
    const int h = height();
    // Off-screen surface, so the bar never flickers between bands.
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    const QColor buttonFace = palette().color(QPalette::Button);
    const ProgressPlan plan = PlanProgress(m_lower, m_upper, m_position, w, ToRgb(m_startColor),
                                           ToRgb(m_endColor), m_showPercent);
    QPainter p(&image);
    // An empty plan shows only the palette's button face, not m_bkColor or any label.
    if (plan.empty) {
        image.fill(buttonFace);
        return image;
    }
    image.fill(m_bkColor);
    for (int i = 0; i < plan.bandCount; ++i) {
        const int left = BandEdge(i, plan.bandCount, w);
        const int right = BandEdge(i + 1, plan.bandCount, w);
        // Height h + 1 makes sure the bottom row is covered.
        p.fillRect(QRect(left, 0, right - left, h + 1), m_startColor);
        if (right > plan.fillTarget) {
            p.fillRect(QRect(right, 0, w - right, h + 1), m_bkColor);
            break;
        }
    }
    // The label is drawn last, centred on one line over both bands and background.
    if (!plan.text.empty()) {
        p.setPen(m_textColor);
        p.setFont(font());
        p.drawText(QRect(0, 0, w, h), Qt::AlignCenter | Qt::TextSingleLine,
                   QString::fromStdString(plan.text));
    }
    return image;
}

void CGradientProgressCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

} // namespace flashwell
