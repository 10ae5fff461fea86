#pragma once
// The EQ curve view's widgets: the panel with the axis labels (AdvPanel1), the
// picture's panel (AdvPanel2) with the picture (Image1), the 22 point images and
// the value label (EQlabel). The logic lives in EqCurveEditor.

#include "sonavel/eq/eq_curve_editor.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;

namespace dq5 {

class EqPointImage;
class EqPicture;

class EqCurveView : public QWidget {
    Q_OBJECT
public:
    static constexpr int MarginLeft = AxisMarginLeft;
    static constexpr int MarginTop = AxisMarginTop;
    static constexpr int MarginRight = AxisMarginRight;
    static constexpr int MarginBottom = AxisMarginBottom;
    // The view's size for a picture of `picture` size.
    static QSize SizeForPicture(QSize picture);

    explicit EqCurveView(EqViewHost& host, QWidget* parent = nullptr);
    ~EqCurveView() override;

    EqCurveEditor& Editor() { return editor_; }

    // The design picture; the view grows and shrinks with its window.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Body of the main window's 10 ms tick.
    void Timer1Timer() { editor_.Timer1Timer(); }
    // Wheel events the main window forwards while WheelActive; true when consumed.
    bool FormMouseWheel(int delta) { return editor_.FormMouseWheel(delta); }
    void RedrawEQCurve(int band, int module) { editor_.RedrawEQCurve(band, module); }

    QWidget* Panel2() const { return panel2_; }
    QWidget* Picture() const;
    QWidget* PointImage(int index) const;
    QLabel* ValueLabel() const { return label_; }
    QLabel* AxisLabel(const QString& name) const;

public slots:
    // EQlabel's handler, also connected to the main window's EQPassLabel.
    void EQlabelMouseUp() { editor_.EQlabelMouseUp(); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class EqPointImage;
    friend class EqPicture;
    void Sync();
    void LayoutPanels();

    EqCurveEditor editor_;
    QWidget* panel2_ = nullptr;
    EqPicture* picture_ = nullptr;
    std::array<EqPointImage*, PointImageCount> points_{};
    QLabel* label_ = nullptr;
    std::vector<QLabel*> axisLabels_;
    bool created_ = false;
};

} // namespace dq5
