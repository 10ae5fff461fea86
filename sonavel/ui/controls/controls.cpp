// The editor's control kinds and their Tag/Hint properties.
#include "sonavel/ui/controls/controls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace dq5::ui {

namespace {
constexpr const char* TagProp = "Tag";
constexpr const char* HintProp = "Hint";
constexpr const char* KindProp = "kind"; // also the style sheet's selector

void Mark(QObject* o, ControlKind k, const char* styleName) {
    o->setProperty(KindProp, styleName);
    o->setProperty("kindId", static_cast<int>(k));
    o->setProperty(TagProp, 0);
}
} // namespace

int Tag(const QObject* o) {
    return o == nullptr ? 0 : o->property(TagProp).toInt();
}
void SetTag(QObject* o, int tag) {
    o->setProperty(TagProp, tag);
}
QString Hint(const QObject* o) {
    return o == nullptr ? QString() : o->property(HintProp).toString();
}
void SetHint(QObject* o, const QString& hint) {
    o->setProperty(HintProp, hint);
}

std::optional<ControlKind> KindOf(const QObject* o) {
    const QVariant v = o == nullptr ? QVariant() : o->property("kindId");
    if (!v.isValid()) {
        return std::nullopt;
    }
    return static_cast<ControlKind>(v.toInt());
}

Slider::Slider(Qt::Orientation o, QWidget* parent) : QSlider(o, parent) {
    Mark(this, ControlKind::Slider, "slider");
    connect(this, &QSlider::valueChanged, this, [this] { emit Changed(this); });
}

DropList::DropList(QWidget* parent) : QComboBox(parent) {
    Mark(this, ControlKind::DropList, "list");
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit Changed(this); });
}

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
    Mark(this, ControlKind::EditBox, "edit");
    connect(this, &QLineEdit::textChanged, this, [this] { emit Changed(this); });
}
void EditBox::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    emit Clicked(this);
}
void EditBox::keyPressEvent(QKeyEvent* e) {
    emit KeyPressed(this, e);
    if (e->isAccepted()) {
        QLineEdit::keyPressEvent(e);
    }
}
void EditBox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    emit Exited(this);
}

ValuePane::ValuePane(QWidget* parent) : QLabel(parent) {
    Mark(this, ControlKind::ValuePane, "pane");
    setAlignment(Qt::AlignCenter);
}
void ValuePane::SetCaption(const QString& t) {
    setText(t);
    emit Changed(this);
}

BitmapButton::BitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    Mark(this, ControlKind::BitmapButton, "bitmap");
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    // The handler decides the new state (groups, toggles), not the click itself.
    connect(this, &QPushButton::clicked, this, [this](bool checked) {
        setChecked(!checked);
        emit Clicked(this);
    });
}

PlainButton::PlainButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    Mark(this, ControlKind::PlainButton, "button");
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this] { emit Clicked(this); });
}

Label::Label(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    Mark(this, ControlKind::Label, "label");
}
void Label::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        emit Clicked(this);
    }
}

SpinButton::SpinButton(Qt::Orientation o, QWidget* parent) : QWidget(parent) {
    Mark(this, ControlKind::SpinButton, "spin");
    if (o == Qt::Vertical) {
        setFixedWidth(13);
    }
    QBoxLayout* box = o == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(o == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow);
    down_->setArrowType(o == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("kind", "spinarrow");
    }
    if (o == Qt::Vertical) {
        box->addWidget(up_);
        box->addWidget(down_);
    } else {
        box->addWidget(down_);
        box->addWidget(up_);
    }
    connect(up_, &QToolButton::clicked, this, [this] { emit UpRightClick(this); });
    connect(down_, &QToolButton::clicked, this, [this] { emit DownLeftClick(this); });
}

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
    w->setObjectName(name);
    return w;
}

} // namespace dq5::ui
