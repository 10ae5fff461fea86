// The editor's control kinds and their records.
#include "sonavel/ui/controls/controls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace dq5::ui {

namespace {
// The style sheet tells the kinds apart by this property.
void MarkStyle(QObject* o, const char* styleName) {
    // Each constructor below sets this once, before the widget is first polished, so the style
    // sheet's property selectors see the kind from the first paint on.
    o->setProperty("kind", styleName);
}
} // namespace

// Recorded is a base beside the Qt class, so only a dynamic_cast finds it; any widget not built
// from these kinds gives null here, and every accessor below then falls back to an empty or zero
// answer.
ControlRecord* RecordOf(QObject* o) {
    auto* r = dynamic_cast<Recorded*>(o);
    return r == nullptr ? nullptr : &r->Record();
}
const ControlRecord* RecordOf(const QObject* o) {
    const auto* r = dynamic_cast<const Recorded*>(o);
    return r == nullptr ? nullptr : &r->Record();
}
// Plain Qt widgets have no kind; accessible_names relies on this to tell a caption QLabel (no
// kind) from a Label control.
std::optional<ControlKind> KindOf(const QObject* o) {
    const auto* r = dynamic_cast<const Recorded*>(o);
    return r == nullptr ? std::nullopt : std::optional<ControlKind>(r->Kind());
}

// A widget without a record reads as tag 0, and SetTag on it does nothing.
int Tag(const QObject* o) {
    const ControlRecord* r = RecordOf(o);
    return r == nullptr ? 0 : r->Tag;
}
void SetTag(QObject* o, int tag) {
    if (ControlRecord* r = RecordOf(o)) {
        r->Tag = tag;
    }
}
// EditBox::IsValueEdit treats the mere presence of a scale as "this edit holds a value".
std::optional<Scale> ScaleOf(const QObject* o) {
    const ControlRecord* r = RecordOf(o);
    return r == nullptr ? std::nullopt : r->ValueScale;
}
void SetScale(QObject* o, Scale scale) {
    if (ControlRecord* r = RecordOf(o)) {
        r->ValueScale = scale;
    }
}
std::optional<int> PlaceOf(const QObject* o) {
    const ControlRecord* r = RecordOf(o);
    return r == nullptr ? std::nullopt : r->Place;
}
void SetPlace(QObject* o, int place) {
    if (ControlRecord* r = RecordOf(o)) {
        r->Place = place;
    }
}

// Exact objectName comparison against each name in turn; an empty list gives false.
bool NameIs(const QObject* o, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (o->objectName() == QLatin1String(n)) {
            return true;
        }
    }
    return false;
}

Slider::Slider(Qt::Orientation o, QWidget* parent)
    : QSlider(o, parent), Recorded(ControlKind::Slider) {
    MarkStyle(this, "slider");
    // valueChanged also fires on setValue from code, so Changed comes for program writes as well
    // as drags.
    connect(this, &QSlider::valueChanged, this, [this] { emit Changed(this); });
}

namespace {
// An arrow drawn in `r`. The style's own arrows are cached as pixmaps under the
// palette's key, which the style sheet renews at every paint, so that cache grew
// with every page shown; the controls below draw their arrows here instead.
void DrawArrow(QPainter& p, const QRectF& r, Qt::ArrowType arrow, const QColor& colour) {
    // s is half the shorter side; the triangle spans 2s across and s along the arrow. For a 10 by
    // 6 rect, s is 3: an up arrow has its base from (cx-3, cy+1.5) to (cx+3, cy+1.5) and its tip
    // at (cx, cy-1.5).
    const double s = std::min(r.width(), r.height()) / 2;
    const QPointF c = r.center();
    QPolygonF tri;
    switch (arrow) {
    case Qt::UpArrow:
        tri << QPointF(c.x() - s, c.y() + s / 2) << QPointF(c.x() + s, c.y() + s / 2)
            << QPointF(c.x(), c.y() - s / 2);
        break;
    case Qt::DownArrow:
        tri << QPointF(c.x() - s, c.y() - s / 2) << QPointF(c.x() + s, c.y() - s / 2)
            << QPointF(c.x(), c.y() + s / 2);
        break;
    case Qt::LeftArrow:
        tri << QPointF(c.x() + s / 2, c.y() - s) << QPointF(c.x() + s / 2, c.y() + s)
            << QPointF(c.x() - s / 2, c.y());
        break;
    default:
        tri << QPointF(c.x() - s / 2, c.y() - s) << QPointF(c.x() - s / 2, c.y() + s)
            << QPointF(c.x() + s / 2, c.y());
        break;
    }
    // Saved and restored so the antialiasing, pen and brush do not carry over into the caller's
    // later drawing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(tri);
    p.restore();
}

} // namespace

DropList::DropList(QWidget* parent) : QComboBox(parent), Recorded(ControlKind::DropList) {
    MarkStyle(this, "list");
    // currentIndexChanged also fires on setCurrentIndex from code and when clearing the items
    // moves the index to -1.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Changed(this); });
}

void DropList::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The arrow rect is taken before the arrow sub-control is removed from the option, so the
    // style draws frame and label but no arrow of its own.
    const QRect arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    opt.subControls &= ~QStyle::SC_ComboBoxArrow;
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    // The drawn arrow sits in a square of 0.6 times the shorter side, centred. A 20 by 18 arrow
    // rect gives side 5.4 and a 10.8 square.
    const double side = std::min(arrow.width(), arrow.height()) * 0.3;
    DrawArrow(
        p, QRectF(arrow.center() - QPointF(side, side), QSizeF(2 * side, 2 * side)), Qt::DownArrow,
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
}

EditBox::EditBox(QWidget* parent) : QLineEdit(parent), Recorded(ControlKind::EditBox) {
    MarkStyle(this, "edit");
    // textChanged, unlike textEdited, fires for setText too.
    connect(this, &QLineEdit::textChanged, this, [this] { emit Changed(this); });
}
bool EditBox::IsValueEdit() const {
    return ScaleOf(this).has_value(); // value edits carry their scale; name and code edits none
}
void EditBox::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    // Emitted after the base handling, so the caret is already placed when a handler runs.
    emit Clicked(this);
    // After the click's own handling (which may rewrite the text): typing replaces it.
    if (IsValueEdit() && e->button() == Qt::LeftButton) {
        selectAll();
    }
}
void EditBox::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (IsValueEdit()) {
        selectAll();
    }
}
void EditBox::keyPressEvent(QKeyEvent* e) {
    // The event arrives accepted, so the line edit gets the key unless a handler calls ignore();
    // an ignored key then goes on to the parent widget.
    emit KeyPressed(this, e);
    if (e->isAccepted()) {
        QLineEdit::keyPressEvent(e);
    }
}
void EditBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // After the base focus-out, so the line edit's own focus-out handling has run before Exited.
    emit Exited(this);
}

ValuePane::ValuePane(QWidget* parent) : QLabel(parent), Recorded(ControlKind::ValuePane) {
    MarkStyle(this, "pane");
    setAlignment(Qt::AlignCenter);
}
// The accessible name is refreshed before Changed, so listeners reading it see the new value.
void ValuePane::SetCaption(const QString& t) {
    setText(t);
    ShowName();
    emit Changed(this);
}
void ValuePane::SetBaseName(const QString& name) {
    baseName_ = name;
    ShowName();
}
// With base name "Gain" and text "3.0 dB" the name reads "Gain, 3.0 dB"; an empty text or an empty
// base name leaves just the base name.
void ValuePane::ShowName() {
    // A label's own name hides its text, so the value goes into the name.
    if (baseName_.isEmpty() || text().isEmpty()) {
        setAccessibleName(baseName_);
    } else {
        setAccessibleName(baseName_ + ", " + text());
    }
}

BitmapButton::BitmapButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), Recorded(ControlKind::BitmapButton) {
    MarkStyle(this, "bitmap");
    // No focus, so clicking it leaves keyboard focus where it was.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // The handler decides the new state (groups, toggles), not the click itself.
    connect(this, &QPushButton::clicked, this, [this](bool checked) {
        // A checkable button has already toggled when clicked is emitted, with `checked` as the
        // new state; flipping it back leaves the old state for the Clicked handler, which sets the
        // result itself.
        setChecked(!checked);
        emit Clicked(this);
    });
}

PlainButton::PlainButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent), Recorded(ControlKind::PlainButton) {
    MarkStyle(this, "button");
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this] { emit Clicked(this); });
}

Label::Label(const QString& caption, QWidget* parent)
    : QLabel(caption, parent), Recorded(ControlKind::Label) {
    MarkStyle(this, "label");
}
void Label::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Only a left release inside the label counts, so pressing and dragging off it cancels the
    // click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        emit Clicked(this);
    }
}

namespace {
// One arrow of a spin button: the style draws the panel, the arrow is ours.
class SpinArrow : public QToolButton {
public:
    SpinArrow(Qt::ArrowType arrow, QWidget* parent) : QToolButton(parent), arrow_(arrow) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        // With the arrow and text taken out of the option, the style draws only the button panel.
        opt.arrowType = Qt::NoArrow;
        opt.features &= ~QStyleOptionToolButton::Arrow;
        opt.text.clear();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        // Inset 2.5 each side and 2 top and bottom, so the arrow clears the panel's edge.
        DrawArrow(p, QRectF(rect()).adjusted(2.5, 2, -2.5, -2), arrow_,
                  palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                  QPalette::ButtonText));
    }

private:
    Qt::ArrowType arrow_;
};
} // namespace

SpinButton::SpinButton(Qt::Orientation o, QWidget* parent)
    : QWidget(parent), Recorded(ControlKind::SpinButton) {
    MarkStyle(this, "spin");
    if (o == Qt::Vertical) {
        // Only the vertical form has a fixed width; the horizontal one takes its size from the
        // layout.
        setFixedWidth(13);
    }
    QBoxLayout* box = o == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new SpinArrow(o == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow, this);
    down_ = new SpinArrow(o == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow, this);
    for (QToolButton* b : {up_, down_}) {
        // Auto-repeat makes a held arrow emit clicked over and over, so UpRightClick or
        // DownLeftClick comes once per repeat.
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        // Set directly because SpinArrow has no record and MarkStyle's caller set is the record
        // kinds.
        b->setProperty("kind", "spinarrow");
    }
    if (o == Qt::Vertical) {
        box->addWidget(up_);
        box->addWidget(down_);
    } else {
        // Horizontally the left arrow is added first so it sits on the left, matching its
        // direction.
        box->addWidget(down_);
        box->addWidget(up_);
    }
    connect(up_, &QToolButton::clicked, this, [this] { emit UpRightClick(this); });
    connect(down_, &QToolButton::clicked, this, [this] { emit DownLeftClick(this); });
}
// NameControls gives each arrow the spin button's name plus "up" or "down", since the arrows are
// what a screen reader reaches.
void SpinButton::SetArrowNames(const QString& up, const QString& down) {
    up_->setAccessibleName(up);
    down_->setAccessibleName(down);
}

// Every kind gets fixed defaults: sliders are horizontal, spin buttons vertical, buttons and
// labels start without a caption.
QWidget* CreateControl(ControlKind kind, const QString& name, QWidget* parent) {
    QWidget* w = nullptr;
    switch (kind) {
    case ControlKind::Slider:
        w = new Slider(Qt::Horizontal, parent);
        break;
    case ControlKind::DropList:
        w = new DropList(parent);
        break;
    case ControlKind::EditBox:
        w = new EditBox(parent);
        break;
    case ControlKind::ValuePane:
        w = new ValuePane(parent);
        break;
    case ControlKind::BitmapButton:
        w = new BitmapButton(QString(), parent);
        break;
    case ControlKind::PlainButton:
        w = new PlainButton(QString(), parent);
        break;
    case ControlKind::Label:
        w = new Label(QString(), parent);
        break;
    case ControlKind::SpinButton:
        w = new SpinButton(Qt::Vertical, parent);
        break;
    }
    // The object name is what NameIs matches against.
    w->setObjectName(name);
    return w;
}

} // namespace dq5::ui
