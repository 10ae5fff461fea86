// The button-state routine of the change dispatch, the point highlight and the output lock.
#include "sonavel/ui/editor/change_dispatch.h"

#include "sonavel/eq/eq_points.h"
#include "sonavel/model/binding.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/main_window.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>

namespace dq5::ui {

namespace {

// PointOn and PointOff colour the highlighted band label and the other labels; ModeOn and ModeOff
// are backgrounds for the mode companions.
const QColor PointOn(0xE2, 0x28, 0x28);
const QColor PointOff(0x28, 0xA4, 0xE2);
const QColor ModeOn(0x6B, 0x8B, 0xBE);
const QColor ModeOff(0x23, 0x27, 0x2D);

// Setting the style sheet replaces any earlier sheet on the widget; a null widget is skipped.
void Colour(QWidget* w, const QColor& c) {
    if (w != nullptr) {
        w->setStyleSheet(QString("color: %1;").arg(c.name()));
    }
}

void Background(QWidget* w, const QColor& c) {
    if (w != nullptr) {
        // Dark text on a light background, so a chosen mode stays readable.
        const QColor text =
            c.lightness() > 128 ? QColor(0x10, 0x10, 0x10) : QColor(0xe6, 0xe6, 0xe6);
        w->setStyleSheet(QString("background-color: %1; color: %2;").arg(c.name(), text.name()));
    }
}

// The link button's picture: a lit lamp while linked, a dark one otherwise.
QIcon LinkPicture(bool linked) {
    // A 12-pixel transparent square with a 9-pixel circle inset by 1.5; the painter is ended
    // before the pixmap is wrapped in the icon.
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter paint(&p);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    paint.setBrush(linked ? QColor(0x00, 0xFF, 0x00) : QColor(0x80, 0x80, 0x80));
    paint.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    paint.end();
    return QIcon(p);
}

} // namespace

// --- ButtonAction ----------------------------------------------------------------------------

int ChangeDispatch::ButtonGroupChoose(const std::vector<int>& group, QObject* pressed) {
    // Each group member that is a BitmapButton is set down only if it is the pressed object; other
    // widgets are skipped. The pressed object's tag is returned even when it is not in the group.
    for (int i : group) {
        if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
            b->SetDown(b == pressed);
        }
    }
    return Tag(pressed);
}

void ChangeDispatch::HighlightPoint(QWidget* edit, int kind) {
    // Nothing is highlighted while a binding is in progress or for kind 8.
    if (core_.Page.BindingBusy || kind == 8) {
        return;
    }
    const int param = EqParamOf(Tag(edit));
    if (param == NoEqParam) {
        return;
    }
    // The band number is the parameter divided by 256; for example, parameter 0x305 gives point 3.
    const int point = param / 256;
    // The current point is stored before the same-edit check, so clicking the highlighted edit
    // again still keeps CurrentPoint up to date while skipping the repainting.
    core_.CurrentPoint[static_cast<std::size_t>(kind)] = point;
    if (edit == st_.HighlightedEdit) {
        return;
    }
    int row = kind;
    if (kind == 2 && core_.Sel().EffectSelect == 7) {
        row = 9; // the reverb row of the effect page
    }
    // Every label of the row is recoloured, so exactly one label of the row shows PointOn when the
    // point lies within the row.
    const auto& labels = Tables().PointLabels[static_cast<std::size_t>(row)];
    for (std::size_t i = 0; i < labels.size(); ++i) {
        Colour(w_.Widget(labels[i]), static_cast<int>(i) == point ? PointOn : PointOff);
    }
    // Bring the band into view on the pages with a scrolled strip.
    const char* area = nullptr;
    int split = 0;
    if (kind == 0) {
        area = "MusScrollBox";
        split = 10;
    } else if (kind == 1) {
        area = "MicScrollBox";
        split = 10;
    } else if (kind == 3) {
        area = "MainScrollBox";
        split = 7;
    }
    if (area != nullptr) {
        if (auto* a = w_.findChild<QScrollArea*>(area)) {
            QScrollBar* bar = a->horizontalScrollBar();
            // Points below the split scroll to the left end, the rest to the right end; for
            // example, point 12 on kind 0 (split 10) moves the bar to its maximum.
            const int target = point < split ? 0 : bar->maximum();
            if (bar->value() != target) {
                bar->setValue(target);
            }
        }
    }
    // The edit is remembered only after a full highlight, so the same-edit shortcut applies only
    // once the labels match it.
    st_.HighlightedEdit = edit;
}

// The result depends on the kind: a point number, a new state, a tag, a module address or 0. A
// null button or a widget of the wrong type gives 0.
int ChangeDispatch::ButtonAction(QObject* button, ButtonKind kind) {
    if (button == nullptr) {
        return 0;
    }
    const BindingTables& t = Tables();
    PageState& page = core_.Page;
    auto* bitmap = qobject_cast<BitmapButton*>(button);
    // Page kinds accept only edit boxes and return the edit's band number, or 0 when the edit has
    // no EQ parameter.
    if (const int pageKind = PageKindOf(kind); pageKind >= 0) {
        auto* edit = qobject_cast<EditBox*>(button);
        if (edit == nullptr) {
            return 0;
        }
        HighlightPoint(edit, pageKind);
        const int param = EqParamOf(Tag(edit));
        return param == NoEqParam ? 0 : param / 256;
    }
    switch (kind) {
    case ButtonKind::Navigation:
        return w_.NavigationAction(button);
    case ButtonKind::Toggle:
    case ButtonKind::Phase: {
        if (bitmap == nullptr) {
            return 0;
        }
        // Place 1 becomes 0; any other place, or none, becomes 1. A Phase button shows "-" for
        // state 1 and "+" for state 0.
        const int state = PlaceOf(bitmap) == 1 ? 0 : 1;
        SetPlace(bitmap, state);
        bitmap->SetDown(state == 1);
        if (kind == ButtonKind::Phase) {
            bitmap->setText(state == 1 ? "-" : "+");
        }
        return state;
    }
    case ButtonKind::OperatingMode: {
        if (bitmap == nullptr || !NameIs(bitmap, {"AutoModeBtn", "ManulModeBtn"})) {
            return 0;
        }
        // AutoModeBtn gives 0, ManulModeBtn gives 1. Both mode buttons are set from this value,
        // whichever one was pressed.
        const int manual = bitmap->objectName() == "AutoModeBtn" ? 0 : 1;
        if (auto* b = qobject_cast<BitmapButton*>(Named("AutoModeBtn"))) {
            b->SetDown(manual == 0);
        }
        if (auto* b = qobject_cast<BitmapButton*>(Named("ManulModeBtn"))) {
            b->SetDown(manual == 1);
        }
        // The scene shows only in manual mode; automatic mode chooses it itself.
        const int scene = core_.Sel().Scene;
        for (std::size_t i = 0; i < t.SceneButtons.size(); ++i) {
            if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(t.SceneButtons[i]))) {
                b->SetDown(manual == 1 && static_cast<int>(i) == scene);
            }
        }
        return manual;
    }
    case ButtonKind::SwitchPair: {
        if (bitmap == nullptr) {
            return 0;
        }
        // A missing place counts as 0. Siblings under the same parent that carry the same address
        // tag are set down when their place equals the pressed one's.
        const int pressed = PlaceOf(bitmap).value_or(0);
        const ModuleAddr a = Tag(bitmap);
        for (QWidget* p : bitmap->parentWidget()->findChildren<QWidget*>()) {
            if (auto* b = qobject_cast<BitmapButton*>(p); b != nullptr && Tag(b) == a) {
                b->SetDown(PlaceOf(b).value_or(0) == pressed);
            }
        }
        return pressed;
    }
    case ButtonKind::LeftSyncRight: {
        if (bitmap == nullptr) {
            return 0;
        }
        ButtonGroupChoose(t.LeftSyncRightButtons, bitmap);
        // Only SameBtn returns 1; the other buttons of the group return 0.
        return bitmap->objectName() == "SameBtn" ? 1 : 0;
    }
    case ButtonKind::LinkLook: {
        // Linking returns 0 and unlinking returns 1. The shared button's caption, place and lamp
        // are set to match the new look.
        const bool link = NameIs(button, {"LinkBtn"});
        if (!link && !NameIs(button, {"UnLinkBtn", "UnlinkMenuItem"})) {
            return 0;
        }
        // One button on the system page shows both looks: linked, it offers to unlink.
        if (auto* b = qobject_cast<PlainButton*>(Named("LinkBtn"))) {
            if (link) {
                Tr(b, "断开", "Unlink");
            } else {
                Tr(b, "联机", "Link");
            }
            b->setText(TextOf(b, w_.State().Language));
            SetPlace(b, link ? 1 : 0);
            b->setIcon(LinkPicture(link));
        }
        return link ? 0 : 1;
    }
    case ButtonKind::ModeLabel: {
        auto* label = qobject_cast<Label*>(button);
        if (label == nullptr) {
            return 0;
        }
        const ModuleAddr a = Tag(label);
        // Of the four companions, only the one at the label's place gets ModeOn; a label without a
        // place lights companion 0.
        const int place = PlaceOf(label).value_or(0);
        for (int i = 0; i < 4; ++i) {
            Background(w_.Widget(t.CompanionAt(a, i)), i == place ? ModeOn : ModeOff);
        }
        return 0;
    }
    case ButtonKind::DynamicType: {
        if (bitmap == nullptr) {
            return 0;
        }
        // The three type buttons of the band are the companions of its type list.
        const ModuleAddr a = DeqTypeAddress(bitmap);
        const int place = Tag(bitmap);
        for (int i = 0; i < 3; ++i) {
            if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(t.CompanionAt(a, i)))) {
                b->SetDown(Tag(b) == place);
            }
        }
        return place;
    }
    case ButtonKind::Effect: {
        if (bitmap == nullptr) {
            return 0;
        }
        const int tag = ButtonGroupChoose(t.EffectButtons, bitmap);
        core_.ChangeSelection(
            [&](Selection& sel) { sel.EffectSelect = 5 + std::clamp(tag, 0, 2); });
        return tag == 2 ? MakeAddr(7, 1) : MakeAddr(5, 0);
    }
    case ButtonKind::HintChannel: {
        if (bitmap == nullptr) {
            return 0;
        }
        const int tag = Tag(bitmap);
        for (int i : t.HintButtons) {
            if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
                b->SetDown(b == bitmap);
                // The pressed button shows white text and the others orange.
                Colour(b, b == bitmap ? Qt::white : QColor(255, 165, 0));
            }
        }
        core_.ChangeSelection([&](Selection& sel) {
            // Tag 1 gives HintSelect 23, tag 2 gives 24, and any other tag gives 22. HintModePage
            // shows only for tag 3.
            sel.HintSelect = tag == 1 ? 23 : tag == 2 ? 24 : 22;
        });
        if (QWidget* g = Named("HintModePage")) {
            g->setVisible(tag == 3);
        }
        return MakeAddr(22, 0);
    }
    case ButtonKind::Input: {
        // The button need not be a BitmapButton here. The last pass sets the input buttons down by
        // tag, so the main buttons and the input panel buttons end up agreeing on the same tag.
        const int tag = Tag(button);
        ButtonGroupChoose(t.InputButtons, button);
        for (int i : t.InputPanelButtons) {
            if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
                b->SetDown(Tag(b) == tag);
            }
        }
        for (int i : t.InputButtons) {
            if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
                b->SetDown(Tag(b) == tag);
            }
        }
        return tag;
    }
    case ButtonKind::MusicFunction: {
        if (bitmap == nullptr) {
            return 0;
        }
        const int tag = ButtonGroupChoose(t.MusicFunctionButtons, bitmap);
        // Tag 1 shows the music DEQ and returns MakeAddr(2, 8); other tags return 0.
        page.MusicDeqShown = tag == 1;
        return tag == 1 ? MakeAddr(2, 8) : 0;
    }
    case ButtonKind::MainOutput: {
        if (bitmap == nullptr) {
            return 0;
        }
        const int tag = ButtonGroupChoose(t.MainOutputButtons, bitmap);
        if (QWidget* g = Named("OutRLevelGroupBox")) {
            g->setVisible(tag == 1);
        }
        return 0;
    }
    case ButtonKind::CentreSurround: {
        if (bitmap == nullptr) {
            return 0;
        }
        const int tag = ButtonGroupChoose(t.CenSurButtons, bitmap);
        page.CenSurView = tag;
        // Tag 0 chooses navigation tag 7 and every other tag 6; the level group shows only for tag
        // 2, and the chosen page's number is returned.
        page.CurrentNavTag = tag == 0 ? 7 : 6;
        if (QWidget* g = Named("OutRLevelGroupBox")) {
            g->setVisible(tag == 2);
        }
        return core_.ChoosePage(page.CurrentNavTag).Page;
    }
    case ButtonKind::Microphone:
        if (bitmap != nullptr) {
            ButtonGroupChoose(t.MicButtons, bitmap);
        }
        return 0;
    default:
        return 0;
    }
}

// --- Output lock and EQ reset button ---------------------------------------------------------

void ChangeDispatch::SetOutputEditable(bool enabled) {
    const BindingTables& t = Tables();
    // Each slot of module 8 locks both its own slider and its first companion slider, when either
    // is a slider.
    for (int s = 0; s < SlotCount[8]; ++s) {
        const ModuleAddr a = MakeAddr(8, s);
        if (auto* bar = qobject_cast<Slider*>(At(a))) {
            bar->setEnabled(enabled);
        }
        if (auto* bar = qobject_cast<Slider*>(w_.Widget(t.CompanionAt(a, 0)))) {
            bar->setEnabled(enabled);
        }
    }
    for (const char* n : {"MainLevelBar", "MainRdelayBar", "MainMixGroupBox", "AdvGroupBox2"}) {
        if (QWidget* c = Named(n)) {
            c->setEnabled(enabled);
        }
    }
    // The EQ pass group follows the lock only while the current module is 8 or higher.
    if (core_.Page.CurrentModule >= 8) {
        if (QWidget* g = Named("EQPassGrop")) {
            g->setEnabled(enabled);
        }
    }
    // The reset button is updated last, because it depends on the pass group's enabled state set
    // just above.
    UpdateEqResetButton();
}

void ChangeDispatch::UpdateEqResetButton() {
    QWidget* reset = Named("EQResetBtn");
    QWidget* pass = Named("EQPassGrop");
    QWidget* through = Named("MusEQAllpassBtn");
    // If any of the three widgets is missing, the reset button is left as it is.
    if (reset == nullptr || pass == nullptr || through == nullptr) {
        return;
    }
    const int module = ModuleOf(Tag(through));
    // A module out of range counts as a set flag, so the reset button is disabled.
    const bool flagClear = module >= 0 && module < ModuleCount &&
                           core_.EqThroughFlag[static_cast<std::size_t>(module)] == 0;
    reset->setEnabled(pass->isEnabled() && flagClear);
}

} // namespace dq5::ui
