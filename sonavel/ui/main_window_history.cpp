// The main window's undo, redo and A/B: the title strip's buttons, the keys and the
// curve view's second line.
#include "sonavel/eq/eq_points.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/history_texts.h"
#include "sonavel/ui/main_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace dq5::ui {

// Adds five tool buttons to the given row, each with an object name so Find reaches it. A 10-pixel
// gap after redo separates undo and redo from the three A/B buttons.
void TForm1::BuildHistoryButtons(QWidget* parent, QHBoxLayout* row) {
    const struct {
        const char* Name;
        const char* Caption;
    } buttons[] = {{"UndoBtn", "↶"},
                   {"RedoBtn", "↷"},
                   {"AbBtn", "A/B"},
                   {"AbCopyBtn", "⇉"},
                   {"AbEndBtn", "✕"}};
    for (const auto& b : buttons) {
        auto* t = new QToolButton(parent);
        t->setObjectName(b.Name);
        t->setText(QString::fromUtf8(b.Caption));
        t->setAutoRaise(true);
        t->setProperty("history", true);
        row->addWidget(t);
        if (QString(b.Name) == "RedoBtn") {
            row->addSpacing(10);
        }
    }
    // The connections come after the loop because Find looks the buttons up by the names set
    // inside it.
    connect(Find<QToolButton>("UndoBtn"), &QToolButton::clicked, this, [this] { UndoStep(false); });
    connect(Find<QToolButton>("RedoBtn"), &QToolButton::clicked, this, [this] { UndoStep(true); });
    connect(Find<QToolButton>("AbBtn"), &QToolButton::clicked, this,
            [this] { RunAb(AbAction::Switch); });
    connect(Find<QToolButton>("AbCopyBtn"), &QToolButton::clicked, this,
            [this] { RunAb(AbAction::Copy); });
    connect(Find<QToolButton>("AbEndBtn"), &QToolButton::clicked, this,
            [this] { RunAb(AbAction::End); });
    // The first call fills in the enabled states and tooltips at once, without waiting for a
    // change.
    UpdateHistoryButtons();
}

void TForm1::UpdateHistoryButtons() {
    const int language = state_.Language;
    // The buttons are rebuilt only when the core's generation or the language differs from the
    // last run. shownGeneration_ starts as all ones, so the first call goes through.
    if (core_.Generation() == shownGeneration_ && language == shownLanguage_) {
        return;
    }
    shownGeneration_ = core_.Generation();
    shownLanguage_ = language;
    const EditHistory& h = core_.History();
    const bool zh = language == Chinese;
    // Each button is looked up by name and skipped when absent.
    if (auto* undo = Find<QToolButton>("UndoBtn")) {
        undo->setEnabled(h.CanUndo());
        undo->setToolTip(UndoTip(h.NextUndo(), false, language));
    }
    if (auto* redo = Find<QToolButton>("RedoBtn")) {
        redo->setEnabled(h.CanRedo());
        redo->setToolTip(UndoTip(h.NextRedo(), true, language));
    }
    const AbCompare& ab = core_.Ab();
    const QString shown = ab.Shown() == AbSlot::A ? "A" : "B";
    const QString other = ab.Shown() == AbSlot::A ? "B" : "A";
    if (auto* sw = Find<QToolButton>("AbBtn")) {
        // While comparing, the button names the shown slot and the one a press switches to: with A
        // shown it reads "A ▸ B". Otherwise it reads plain "A/B".
        sw->setText(ab.On() ? (shown + " ▸ " + other) : QString("A/B"));
        sw->setCheckable(true);
        sw->setChecked(ab.On());
        sw->setToolTip(ab.On() ? (zh ? QString::fromUtf8("正在比较%1：切换到%2（只发送不同的参数）")
                                           .arg(ChannelName(ab.Module(), language), other)
                                     : QString("Comparing %1: switch to %2 (only the differing "
                                               "values are sent)")
                                           .arg(ChannelName(ab.Module(), language), other))
                               : (zh ? QString::fromUtf8("A/B比较：当前通道的EQ和滤波器保存为A，"
                                                         "调整后可在A和B之间切换")
                                     : QString("A/B comparison: keeps this channel's EQ and "
                                               "filters as A, then switches between A and B")));
    }
    if (auto* copy = Find<QToolButton>("AbCopyBtn")) {
        // The copy target is the slot not shown while comparing, and B before any comparison
        // starts.
        copy->setToolTip(zh ? QString::fromUtf8("把当前通道复制到%1").arg(ab.On() ? other : "B")
                            : QString("Copy this channel into %1").arg(ab.On() ? other : "B"));
    }
    if (auto* end = Find<QToolButton>("AbEndBtn")) {
        end->setEnabled(ab.On());
        end->setToolTip(zh ? QString::fromUtf8("结束比较，保留当前显示的设置")
                           : QString("End the comparison, keeping the settings shown"));
    }
    // The curve's second line: the slot not shown, while comparing this page's channel.
    if (view_ == nullptr) {
        // Resetting the remembered generation makes the next call redo everything, so the ghost
        // line gets set once the view exists, even if neither generation nor language changes.
        shownGeneration_ = ~std::uint64_t{0}; // again once the view exists
    } else if (ab.On() && ab.Module() == core_.Page.CurrentModule) {
        const auto row = ab.OtherRow(core_.Store());
        view_->Editor().SetGhost(ab.Module(), row.data());
    } else {
        view_->Editor().SetGhost(-1, nullptr);
    }
}

void TForm1::ShowAfterHistory() {
    if (dispatch_ != nullptr) {
        dispatch_->RefreshPage(100);
    }
    // Redraws every point of the current module; the button update follows because the history has
    // moved on.
    view_->RedrawEQCurve(AllPoints, core_.Page.CurrentModule);
    UpdateHistoryButtons();
}

void TForm1::UndoStep(bool redo) {
    // Only an outcome of Sent refreshes the page, curve and buttons; any other outcome leaves the
    // screen as it is.
    if (core_.Do(redo ? Intent{intent::Redo{}} : Intent{intent::Undo{}}) == Outcome::Sent) {
        ShowAfterHistory();
    }
}

void TForm1::RunAb(AbAction action) {
    Outcome o = Outcome::Nothing;
    switch (action) {
    case AbAction::Switch:
        o = core_.Do(intent::AbSwitch{});
        break;
    case AbAction::Copy:
        o = core_.Do(intent::AbCopy{});
        break;
    case AbAction::End:
        o = core_.Do(intent::AbEnd{});
        break;
    }
    // Page and curve are redrawn only when something was sent and a dispatch is attached. The
    // buttons below are updated whatever the outcome.
    if (o == Outcome::Sent && dispatch_ != nullptr) {
        dispatch_->RefreshPage(core_.Page.CurrentModule);
        view_->RedrawEQCurve(AllPoints, core_.Page.CurrentModule);
    }
    UpdateHistoryButtons();
}

void TForm1::PointGesture(bool begins) {
    // A repeated begin or end is ignored, so from here the core only sees BeginGesture and
    // EndGesture in turn.
    if (begins == pointGesture_) {
        return;
    }
    pointGesture_ = begins;
    if (begins) {
        core_.Do(intent::BeginGesture{GestureKind::PointDrag});
    } else {
        core_.Do(intent::EndGesture{});
    }
}

bool TForm1::HistoryKey(const QKeyEvent* k, QWidget* focus) {
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    // Ctrl must be held and Alt must not. Shift then chooses: Ctrl+Z undoes, Ctrl+Shift+Z and
    // Ctrl+Y redo, and Ctrl+Shift+Y is left alone.
    const bool ctrl = (mods & Qt::ControlModifier) != 0 && (mods & Qt::AltModifier) == 0;
    if (!ctrl) {
        return false;
    }
    const bool shift = (mods & Qt::ShiftModifier) != 0;
    bool redo = false;
    if (k->key() == Qt::Key_Z) {
        redo = shift;
    } else if (k->key() == Qt::Key_Y && !shift) {
        redo = true;
    } else {
        return false;
    }
    // Typing not yet committed with Enter is the edit's own to undo.
    if (auto* edit = qobject_cast<QLineEdit*>(focus); edit != nullptr && edit->isModified()) {
        return false;
    }
    // The key counts as handled even when there is nothing to undo, so it goes no further.
    UndoStep(redo);
    return true;
}

} // namespace dq5::ui
