// EQ curve view widgets: they show EqCurveEditor's state and forward mouse events.
#include "sonavel/ui/curve/eq_curve_view.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace dq5 {

namespace {

// The middle and extra buttons all map to Other.
MouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    default:
        return MouseButton::Other;
    }
}

} // namespace

// Image1: shows the editor's picture; right-button movement over it steps Q.
class EqPicture : public QWidget {
public:
    EqPicture(EqCurveView& view, QWidget* parent) : QWidget(parent), view_(view) {
        setObjectName("Image1");
        // The picture covers every dirty rect fully, so Qt is told not to clear the background
        // first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // A drag step changes a thin band along the curve; only that is copied.
        QPainter p(this);
        const QImage& img = view_.editor_.Picture();
        // Only the rects of the region passed to update in Sync are copied from the editor's
        // image.
        for (const QRect& r : e->region()) {
            p.drawImage(r.topLeft(), img, r);
        }
        // The A/B comparison's other slot, faint and dashed under the live curve's colour.
        const std::vector<QPointF>& ghost = view_.editor_.Ghost();
        if (!ghost.empty()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(200, 200, 200, 120), 1.4, Qt::DashLine));
            p.drawPolyline(ghost.data(), static_cast<int>(ghost.size()));
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint pos = e->position().toPoint();
        // Only whether the right button is held is passed on. The editor decides what a move
        // means.
        view_.editor_.Image1MouseMove((e->buttons() & Qt::RightButton) != 0, pos.x(), pos.y());
        // Each forwarded event is followed by Sync, which copies the editor's new state into the
        // widgets.
        view_.Sync();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        view_.editor_.Image1MouseUp(ButtonOf(e->button()));
        view_.Sync();
    }

private:
    EqCurveView& view_;
};

// One point image (EP1..EP20, HPF, LPF), 16 x 16.
class EqPointImage : public QWidget {
public:
    EqPointImage(EqCurveView& view, int index, QWidget* parent)
        : QWidget(parent), view_(view), index_(index) {
        setObjectName(QString::fromStdString(PointImageName(index)));
        setFixedSize(PointImageSize, PointImageSize);
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::ArrowCursor);
        // Hidden until Sync finds the editor's state for this image visible.
        hide();
    }

protected:
    // A right press on a point starts a Q drag: no menu over the points.
    void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override {
        // The image never changes its look; it is drawn once and then only copied
        // wherever a drag moves it.
        const qreal dpr = devicePixelRatioF();
        // The cached look is rebuilt when it is missing or drawn for another pixel ratio. For
        // example, a 16 x 16 image on a screen of ratio 2 is drawn into 32 x 32 pixels.
        if (look_.isNull() || look_.devicePixelRatio() != dpr) {
            look_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
            look_.setDevicePixelRatio(dpr);
            look_.fill(Qt::transparent);
            QPainter p(&look_);
            Draw(p);
        }
        QPainter p(this);
        p.drawImage(0, 0, look_);
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
            // A font or style change drops the cache, so the next paint draws it again.
            look_ = QImage();
        }
        QWidget::changeEvent(e);
    }
    void Draw(QPainter& p) const {
        p.setRenderHint(QPainter::Antialiasing);
        // Indices from HpfImage up are the filter images. They get a blue fill instead of a dark
        // one.
        const bool filter = index_ >= HpfImage;
        p.setPen(QPen(QColor(235, 235, 235), 1.5));
        p.setBrush(filter ? QColor(40, 90, 150, 220) : QColor(30, 30, 30, 220));
        p.drawEllipse(QRectF(1, 1, PointImageSize - 2, PointImageSize - 2));
        QFont f = font();
        // EQ points from index 9 up show two digits (10 to 20), so they use a 7 px font instead of
        // 9 px.
        f.setPixelSize(index_ >= 9 && !filter ? 7 : 9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // Index 0 shows "1" and index 19 shows "20"; the two filter images show "H" and "L".
        const QString text = index_ == HpfImage   ? "H"
                             : index_ == LpfImage ? "L"
                                                  : QString::number(index_ + 1);
        p.drawText(rect(), Qt::AlignCenter, text);
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint pos = e->position().toPoint();
        // The cross cursor stays until a left release; a release of another button does not
        // restore the arrow.
        setCursor(Qt::CrossCursor);
        view_.editor_.EP1MouseDown(index_, ButtonOf(e->button()), pos.x(), pos.y());
        view_.Sync();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint pos = e->position().toPoint();
        if (e->buttons() & Qt::RightButton) {
            // The right button moves over the picture, not the image; the picture
            // fills the panel both sit on.
            const QPoint pic = view_.picture_->mapFrom(parentWidget(), mapToParent(pos));
            view_.editor_.Image1MouseMove(true, pic.x(), pic.y());
        } else {
            view_.editor_.EP1MouseMove(index_, pos.x(), pos.y());
        }
        view_.Sync();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const MouseButton b = ButtonOf(e->button());
        if (b == MouseButton::Left) {
            setCursor(Qt::ArrowCursor);
        }
        // A right release outside the image's own rect is treated as ending a Q drag over the
        // picture.
        if (b == MouseButton::Right && !rect().contains(e->position().toPoint())) {
            view_.editor_.Image1MouseUp(b); // released over the picture
        } else {
            view_.editor_.EP1MouseUp(index_, b);
        }
        view_.Sync();
    }

private:
    EqCurveView& view_;
    int index_;
    QImage look_;
};

QSize EqCurveView::SizeForPicture(QSize picture) {
    // For example, the picture's size plus the left and right margins in width, and plus the top
    // and bottom margins in height.
    return {picture.width() + MarginLeft + MarginRight,
            picture.height() + MarginTop + MarginBottom};
}

QSize EqCurveView::sizeHint() const {
    return SizeForPicture({DesignPictureWidth, DesignPictureHeight});
}

QSize EqCurveView::minimumSizeHint() const {
    // Room for the ten frequency labels and the seven dB rows to stay apart.
    return SizeForPicture({DesignPictureWidth / 2, DesignPictureHeight / 2});
}

EqCurveView::EqCurveView(EqViewHost& host, QWidget* parent) : QWidget(parent), editor_(host) {
    setObjectName("AdvPanel1");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, eqcolour::Panel);
    setPalette(pal);

    panel2_ = new QWidget(this);
    panel2_->setObjectName("AdvPanel2");
    picture_ = new EqPicture(*this, panel2_);
    for (int i = 0; i < PointImageCount; ++i) {
        points_[static_cast<std::size_t>(i)] = new EqPointImage(*this, i, panel2_);
    }
    label_ = new QLabel(panel2_);
    label_->setObjectName("EQlabel");
    label_->setAlignment(Qt::AlignCenter);
    QFont bold = label_->font();
    bold.setBold(true);
    bold.setPixelSize(11);
    label_->setFont(bold);
    label_->setStyleSheet("color: white; background: transparent;");
    label_->installEventFilter(this);
    label_->hide();
    // Over the picture but under the points: a neighbour it covers stays in sight
    // and can still be grabbed.
    label_->stackUnder(points_[0]);

    // Installed before Create, so the editor can size the value label from the start. The bounding
    // rect is taken in a 1000 x 1000 box and padded by 4 px wide and 2 px high; text measuring 30
    // x 13 gives 34 x 15.
    editor_.SetMeasure([this](const std::string& text) {
        const QFontMetrics fm(label_->font());
        const QRect r =
            fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignCenter, QString::fromStdString(text));
        return std::pair<int, int>(r.width() + 4, r.height() + 2);
    });
    // Lets the editor push its own changes, for example from Timer1Timer, into the widgets without
    // a mouse event.
    editor_.SetChangedHandler([this] { Sync(); });

    // The view is sized and the panels laid out before Create, so the editor starts with the real
    // picture size and panel origin.
    resize(SizeForPicture({DesignPictureWidth, DesignPictureHeight}));
    LayoutPanels();
    editor_.SetPanelOrigin(panel2_->x(), panel2_->y());
    editor_.Create(picture_->width(), picture_->height());
    // One QLabel is made per entry the editor reports after Create. Sync later matches them to the
    // editor's entries by position.
    for (const dq5::AxisLabel& a : editor_.Axis()) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromStdString(a.Name));
        l->setText(QString::fromStdString(a.Text));
        l->setFont(AxisLabelFont());
        l->setStyleSheet("color: white; background: transparent;");
        l->setAlignment((a.RightAligned ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
        axisLabels_.push_back(l);
    }
    // Until this is set, resizeEvent leaves the editor alone, so it is never resized before
    // Create.
    created_ = true;
    Sync();
}

EqCurveView::~EqCurveView() = default;

QWidget* EqCurveView::Picture() const {
    return picture_;
}

QWidget* EqCurveView::PointImage(int index) const {
    // Any index outside 0..PointImageCount-1 gives nullptr.
    if (index < 0 || index >= PointImageCount) {
        return nullptr;
    }
    return points_[static_cast<std::size_t>(index)];
}

QLabel* EqCurveView::AxisLabel(const QString& name) const {
    // A linear search by object name; nullptr when no axis label has that name.
    for (QLabel* l : axisLabels_) {
        if (l->objectName() == name) {
            return l;
        }
    }
    return nullptr;
}

void EqCurveView::LayoutPanels() {
    // The floor of 2 keeps the picture at least 2 x 2 when the view is smaller than its margins.
    const int w = std::max(2, width() - MarginLeft - MarginRight);
    const int h = std::max(2, height() - MarginTop - MarginBottom);
    panel2_->setGeometry(MarginLeft, MarginTop, w, h);
    picture_->setGeometry(0, 0, w, h);
}

void EqCurveView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!created_) {
        return;
    }
    LayoutPanels();
    editor_.SetPanelOrigin(panel2_->x(), panel2_->y());
    // The editor is resized only when the picture's size differs from the editor's geometry.
    if (picture_->size() != QSize(editor_.Geometry().Width, editor_.Geometry().Height)) {
        editor_.Resize(picture_->width(), picture_->height());
    }
    Sync();
}

bool EqCurveView::eventFilter(QObject* watched, QEvent* e) {
    // Only a release on the value label is taken here and consumed; every other event goes to the
    // base class.
    if (watched == label_ && e->type() == QEvent::MouseButtonRelease) {
        editor_.EQlabelMouseUp();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void EqCurveView::Sync() {
    for (int i = 0; i < PointImageCount; ++i) {
        const PointImageState& s = editor_.Image(i);
        EqPointImage* w = points_[static_cast<std::size_t>(i)];
        // Each property is compared before it is set, so an unchanged image or label gets no extra
        // move, text or geometry event. Visibility is set on every pass.
        if (w->pos() != QPoint(s.Left, s.Top)) {
            w->move(s.Left, s.Top);
        }
        w->setVisible(s.Visible);
    }
    const ValueLabelState& l = editor_.Label();
    const QString text = QString::fromStdString(l.Text);
    if (label_->text() != text) {
        label_->setText(text);
    }
    const QRect r(l.Left, l.Top, l.Width, l.Height);
    if (label_->geometry() != r) {
        label_->setGeometry(r);
    }
    label_->setVisible(l.Visible);
    const auto& axis = editor_.Axis();
    // Labels and axis entries are paired by position, up to the shorter of the two lists.
    for (std::size_t i = 0; i < axisLabels_.size() && i < axis.size(); ++i) {
        axisLabels_[i]->setGeometry(axis[i].Left, axis[i].Top, axis[i].Width, axis[i].Height);
        axisLabels_[i]->setVisible(axis[i].Shown);
    }
    const QRegion changed = editor_.TakeChangedRegion();
    // Only the region the editor reports as changed is repainted; an empty region repaints
    // nothing.
    if (!changed.isEmpty()) {
        picture_->update(changed);
    }
}

} // namespace dq5
