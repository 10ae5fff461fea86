// Change dispatch, handler families and page refresh of the editor window.
#include "sonavel/ui/editor/change_dispatch.h"

#include "sonavel/editor/dispatch_rules.h"
#include "sonavel/editor/entry_rules.h"
#include "sonavel/eq/eq_points.h"
#include "sonavel/model/binding.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/controls/texts.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/link_texts.h"
#include "sonavel/ui/main_window.h"

#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <cmath>

namespace dq5::ui {

namespace {

const QColor PointOn(0xE2, 0x28, 0x28);
const QColor PointOff(0x28, 0xA4, 0xE2);
const QColor ModeOn(0x6B, 0x8B, 0xBE);
const QColor ModeOff(0x23, 0x27, 0x2D);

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

int HintNumber(const QObject* o) {
    return Hint(o).toInt();
}

bool NameIs(const QObject* o, std::initializer_list<const char*> names) {
    for (const char* n : names) {
        if (o->objectName() == QLatin1String(n)) {
            return true;
        }
    }
    return false;
}

// The link button's picture: a lit lamp while linked, a dark one otherwise.
QIcon LinkPicture(bool linked) {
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

// Half-to-even rounding of a slider position.
int RoundPosition(double x) {
    return static_cast<int>(std::nearbyint(x));
}

} // namespace

ChangeDispatch::ChangeDispatch(TForm1& window, EditorSession& session)
    : QObject(&window), w_(window), session_(session) {
    st_.ActiveEdit = Example();
    st_.ManualMode = w_.State().ManualMode;
    session_.AddObserver(*this);
}

ChangeDispatch::~ChangeDispatch() {
    session_.RemoveObserver(*this);
}

const ParameterStore& ChangeDispatch::Store() const {
    return session_.Store();
}

PageChoice ChangeDispatch::ChoosePage(int tag) {
    Selection sel = session_.Sel();
    const PageChoice c = SelectPage(tag, w_.State().Page, sel, Store(), st_.ManualMode != 0);
    session_.SetSelection(sel);
    return c;
}

const BindingTables& ChangeDispatch::Tables() const {
    return w_.Tables();
}

QWidget* ChangeDispatch::At(ModuleAddr a) const {
    if (!InStore(a)) {
        return nullptr;
    }
    const int i = Tables().ControlAt(a);
    return i == ExampleIndex || i == NoControl ? nullptr : w_.Widget(i);
}

QWidget* ChangeDispatch::Example() const {
    return w_.findChild<QWidget*>("Example");
}

QWidget* ChangeDispatch::Named(const char* name) const {
    const QString n = QString::fromLatin1(name);
    if (auto* w = w_.findChild<QWidget*>(n)) {
        return w;
    }
    // The floating panels are windows of their own, not children of the main window.
    for (QWidget* panel : w_.Panels()) {
        if (panel != nullptr) {
            if (auto* w = panel->findChild<QWidget*>(n)) {
                return w;
            }
        }
    }
    return nullptr;
}

void ChangeDispatch::Send(ModuleAddr a, int value) {
    // A redraw keeps what its controls corrected but gives the processor nothing.
    if (st_.Refreshing) {
        session_.KeepEditorValue(a, value);
    } else {
        session_.SendDatatoMCU(a, value);
    }
}

// --- ApplyValue -----------------------------------------------------------------------------

void ChangeDispatch::ApplyValue(QWidget* control, int step, bool displayOnly, double x) {
    if (control == nullptr) {
        return;
    }
    const ParameterStore& store = Store();
    int scale = 0;
    ModuleAddr address = 0;
    auto* edit = qobject_cast<EditBox*>(control);
    auto* pane = qobject_cast<ValuePane*>(control);
    auto* list = qobject_cast<DropList*>(control);
    if (edit == nullptr && pane == nullptr && list == nullptr) {
        return;
    }
    if (list != nullptr && Hint(list).isEmpty()) {
        return;
    }
    scale = HintNumber(control);
    if (pane != nullptr && scale <= 5) {
        return;
    }
    address = QAddress(store, Tag(control));
    if (!InStore(address)) {
        return;
    }

    // 2. Step, clamp and show.
    const int direction = (displayOnly || step == 0) ? 0 : (step == 1 ? 1 : -1);
    const int currentModule = w_.State().Page.CurrentModule;
    Formatted f;
    if (displayOnly) {
        const Shown shown = DisplayValue(store, scale, address, static_cast<int>(x));
        if (shown.Fix == StoreFix::EditorMirror) {
            session_.SetEditorValue(address, shown.FixValue);
        } else if (shown.Fix == StoreFix::BothMirrors) {
            session_.KeepEditorValue(address, shown.FixValue);
        }
        f = shown;
    } else {
        f = EnterValue(store, scale, address, static_cast<int>(std::trunc(x)), direction,
                       currentModule);
    }
    x = f.Raw;
    if (edit != nullptr) {
        const QSignalBlocker b(edit);
        edit->setText(QString::fromStdString(f.Text));
        // An AUX band gain shows on the band strip and on the limits page alike.
        if (auto* twin = qobject_cast<EditBox*>(AuxGainTwin(edit))) {
            const QSignalBlocker tb(twin);
            twin->setText(edit->text());
        }
    } else if (pane != nullptr) {
        pane->SetCaption(QString::fromStdString(f.Text));
    } else if (scale == scale::ListItem) {
        const QSignalBlocker pushed(displayOnly ? list : nullptr); // a display is no choice
        list->SetItemIndex(f.Raw < list->count() ? f.Raw : -1);
    }

    // 3. The band's point on the curve.
    if (scale >= scale::BandFreq && scale <= scale::BandQ) {
        if (scale == scale::BandFreq) {
            if (QWidget* c = At(address)) {
                st_.ActiveEdit = c;
            }
        }
        ButtonAction(control, PointOf(EqFamily[static_cast<std::size_t>(ModuleOf(address))]));
    }

    // 4 and 5. The value and the slider of the same address.
    const int value = static_cast<int>(std::trunc(x));
    Slider* bar = qobject_cast<Slider*>(At(address));
    if (bar == nullptr) {
        bar = qobject_cast<Slider*>(w_.Widget(Tables().CompanionAt(address, 0)));
    }
    if (bar != nullptr) {
        st_.SliderSync = true;
        if (displayOnly) {
            const int before = bar->Position();
            {
                const QSignalBlocker pushed(bar);
                bar->SetPosition(RoundPosition(x));
            }
            if (bar->Position() != before) {
                ShowSliderValue(bar);
            }
        } else {
            bar->SetPosition(RoundPosition(x));
        }
        st_.SliderSync = false;
    }
    // 6. Both mirrors for the band and plain scales.
    if (scale >= 0 && scale <= 4) {
        session_.KeepEditorValue(address, value);
    }
    // 7.
    if (!displayOnly) {
        Send(address, value);
    }
    // 8.
    if (scale >= 0 && scale <= 7 && !w_.State().Page.BindingBusy) {
        st_.LastChangeAddress = address;
        st_.LastChangeValue = value;
    }
}

void ChangeDispatch::ApplyTypedText(int step) {
    auto* edit = qobject_cast<EditBox*>(st_.ActiveEdit.data());
    if (edit == nullptr || edit == Example()) {
        return;
    }
    const std::string text = edit->text().toStdString();
    const std::optional<double> n = ReadTypedNumber(CleanNumberText(text));
    if (!n) {
        const QSignalBlocker b(edit);
        edit->setText(st_.ActiveEditText);
        return;
    }
    if (Hint(edit).isEmpty()) {
        QMessageBox::warning(&w_, QString(), "error");
    }
    ApplyValue(edit, step, false, ParseValue(HintNumber(edit), *n));
    st_.ActiveEditText = edit->text();
}

void ChangeDispatch::ModeChange(DropList* list) {
    const ModuleAddr address = Tag(list);
    int value = list->ItemIndex();
    if (!InStore(address) || value < 0) {
        return;
    }
    const BindingTables& t = Tables();
    QWidget* companion = w_.Widget(t.CompanionAt(address, std::min(value, 3)));
    const bool typeList = qobject_cast<BitmapButton*>(companion) != nullptr;
    if (typeList) {
        value = std::min(value, 2);
        ButtonAction(companion, ButtonKind::DynamicType);
    } else if (qobject_cast<Label*>(companion) != nullptr) {
        value = std::min(value, 3);
        ButtonAction(companion, ButtonKind::ModeLabel);
    }
    if (st_.Refreshing) {
        return;
    }
    Send(address, value);
    if (!typeList) {
        const ModuleAddr q = ModeQAddress(address, value);
        if (QWidget* qEdit = At(q)) {
            st_.ActiveEdit = qEdit;
            ApplyValue(qEdit, 0, true, Store().UiValue(q));
        }
    }
    st_.LastChangeAddress = address;
    st_.LastChangeValue = value;
}

// --- ButtonAction ----------------------------------------------------------------------------

int ChangeDispatch::ButtonGroupChoose(const std::vector<int>& group, QObject* pressed) {
    for (int i : group) {
        if (auto* b = qobject_cast<BitmapButton*>(w_.Widget(i))) {
            b->SetDown(b == pressed);
        }
    }
    return Tag(pressed);
}

void ChangeDispatch::HighlightPoint(QWidget* edit, int kind) {
    if (w_.State().Page.BindingBusy || kind == 8) {
        return;
    }
    const int param = EqParamOf(Tag(edit));
    if (param == NoEqParam) {
        return;
    }
    const int point = param / 256;
    st_.CurrentPoint[static_cast<std::size_t>(kind)] = point;
    if (edit == st_.HighlightedEdit) {
        return;
    }
    int row = kind;
    if (kind == 2 && session_.Sel().EffectSelect == 7) {
        row = 9; // the reverb row of the effect page
    }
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
            const int target = point < split ? 0 : bar->maximum();
            if (bar->value() != target) {
                bar->setValue(target);
            }
        }
    }
    st_.HighlightedEdit = edit;
}

ModuleAddr ChangeDispatch::DeqTypeAddress(const QObject* button) const {
    const BindingTables& t = Tables();
    for (int s = 0; s < SlotCount[2]; ++s) {
        const ModuleAddr a = MakeAddr(2, s);
        for (int i = 0; i < 3; ++i) {
            if (const int c = t.CompanionAt(a, i); c != NoControl && w_.Widget(c) == button) {
                return a;
            }
        }
    }
    return 0;
}

ChangeDispatch::AuxGainSide ChangeDispatch::AuxGainSideOf(const QWidget* edit) const {
    for (const auto& [strip, second] : Tables().AuxGainEdits) {
        if (edit == w_.Widget(strip)) {
            return AuxGainSide::Strip;
        }
        if (edit == w_.Widget(second)) {
            return AuxGainSide::LimitsPage;
        }
    }
    return AuxGainSide::None;
}

QWidget* ChangeDispatch::AuxGainTwin(const QWidget* edit) const {
    for (const auto& [strip, second] : Tables().AuxGainEdits) {
        if (edit == w_.Widget(strip)) {
            return w_.Widget(second);
        }
        if (edit == w_.Widget(second)) {
            return w_.Widget(strip);
        }
    }
    return nullptr;
}

void ChangeDispatch::BindAuxGains(bool secondPage) {
    BindingTables& t = w_.EditableTables();
    for (int b = 0; b < 6; ++b) {
        const auto& pair = t.AuxGainEdits[static_cast<std::size_t>(b)];
        t.SetControlAt(MakeAddr(AuxModule, EqSlot(AuxModule, b, 2)),
                       secondPage ? pair.second : pair.first);
    }
}

ControlRole ChangeDispatch::RoleAt(ModuleAddr a) const {
    const int i = Tables().ControlAt(a);
    return i == NoControl ? ControlRole::None : Tables().Control(i).Role;
}

int ChangeDispatch::ButtonAction(QObject* button, ButtonKind kind) {
    if (button == nullptr) {
        return 0;
    }
    const BindingTables& t = Tables();
    PageState& page = w_.State().Page;
    auto* bitmap = qobject_cast<BitmapButton*>(button);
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
        const int state = Hint(bitmap) == "1" ? 0 : 1;
        SetHint(bitmap, QString::number(state));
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
        const int manual = bitmap->objectName() == "AutoModeBtn" ? 0 : 1;
        if (auto* b = qobject_cast<BitmapButton*>(Named("AutoModeBtn"))) {
            b->SetDown(manual == 0);
        }
        if (auto* b = qobject_cast<BitmapButton*>(Named("ManulModeBtn"))) {
            b->SetDown(manual == 1);
        }
        // The scene shows only in manual mode; automatic mode chooses it itself.
        const int scene = session_.Sel().Scene;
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
        const int pressed = HintNumber(bitmap);
        const ModuleAddr a = Tag(bitmap);
        for (QWidget* p : bitmap->parentWidget()->findChildren<QWidget*>()) {
            if (auto* b = qobject_cast<BitmapButton*>(p); b != nullptr && Tag(b) == a) {
                b->SetDown(HintNumber(b) == pressed);
            }
        }
        return pressed;
    }
    case ButtonKind::LeftSyncRight: {
        if (bitmap == nullptr) {
            return 0;
        }
        ButtonGroupChoose(t.LeftSyncRightButtons, bitmap);
        return bitmap->objectName() == "SameBtn" ? 1 : 0;
    }
    case ButtonKind::LinkLook: {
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
            SetHint(b, link ? "1" : "0");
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
        const int place = HintNumber(label);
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
        Selection sel = session_.Sel();
        sel.EffectSelect = 5 + std::clamp(tag, 0, 2);
        session_.SetSelection(sel);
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
                Colour(b, b == bitmap ? Qt::white : QColor(255, 165, 0));
            }
        }
        Selection sel = session_.Sel();
        sel.HintSelect = tag == 1 ? 23 : tag == 2 ? 24 : 22;
        session_.SetSelection(sel);
        if (QWidget* g = Named("HintModePage")) {
            g->setVisible(tag == 3);
        }
        return MakeAddr(22, 0);
    }
    case ButtonKind::Input: {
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
        page.CurrentNavTag = tag == 0 ? 7 : 6;
        if (QWidget* g = Named("OutRLevelGroupBox")) {
            g->setVisible(tag == 2);
        }
        return ChoosePage(page.CurrentNavTag).Page;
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
    if (w_.State().Page.CurrentModule >= 8) {
        if (QWidget* g = Named("EQPassGrop")) {
            g->setEnabled(enabled);
        }
    }
    UpdateEqResetButton();
}

void ChangeDispatch::UpdateEqResetButton() {
    QWidget* reset = Named("EQResetBtn");
    QWidget* pass = Named("EQPassGrop");
    QWidget* through = Named("MusEQAllpassBtn");
    if (reset == nullptr || pass == nullptr || through == nullptr) {
        return;
    }
    const int module = ModuleOf(Tag(through));
    const bool flagClear = module >= 0 && module < ModuleCount &&
                           st_.EqThroughFlag[static_cast<std::size_t>(module)] == 0;
    reset->setEnabled(pass->isEnabled() && flagClear);
}

// --- Page refresh --------------------------------------------------------------------------------

void ChangeDispatch::SetPaneScale(const char* pane, int scale) {
    if (QWidget* p = Named(pane)) {
        SetHint(p, QString::number(scale));
    }
}

void ChangeDispatch::SetSliderMaximum(const char* name, int maximum, int scale) {
    if (auto* bar = qobject_cast<Slider*>(Named(name))) {
        const QSignalBlocker pushed(bar); // a new range is no one's change
        bar->setMaximum(maximum);
        SetHint(bar, QString::number(scale));
    }
}

void ChangeDispatch::ShowSliderValue(Slider* bar) {
    switch (RoleAt(Tag(bar))) {
    case ControlRole::OutputLevel:
        LevelBarChange(bar);
        break;
    case ControlRole::MasterVolume:
        MasterVolumeChange(bar);
        break;
    case ControlRole::BandGain:
        GainSliderChange(bar);
        break;
    default:
        ValueSliderChange(bar);
        break;
    }
}

void ChangeDispatch::RefreshControl(QWidget* c, ModuleAddr a, int v) {
    // Values are pushed with the controls' signals blocked, so only the user's own
    // changes reach the handlers; what a handler shows for a moved slider or a chosen
    // mode is then run here directly.
    if (auto* bar = qobject_cast<Slider*>(c)) {
        if (bar->objectName() == "MainMusLevelBar") {
            if (auto* pane = qobject_cast<ValuePane*>(Named("MainMusLevelPane"))) {
                const int pos = Hint(pane) == "8" ? bar->Position() : 2 * bar->Position();
                pane->SetCaption(QString::number(pos) + "%");
            }
        }
        {
            const QSignalBlocker pushed(bar);
            bar->SetPosition(v);
        }
        ShowSliderValue(bar);
    } else if (auto* b = qobject_cast<BitmapButton*>(c)) {
        SetHint(b, v != 0 ? "0" : "1");
        const ControlRole role = RoleAt(a);
        if (role == ControlRole::Phase) {
            ButtonAction(b, ButtonKind::Phase);
        } else if (role == ControlRole::Toggle) {
            ButtonAction(b, ButtonKind::Toggle); // the toggle turns it into the stored state
        } else {
            b->SetDown(v != 0);
        }
    } else if (auto* l = qobject_cast<DropList*>(c)) {
        {
            const QSignalBlocker pushed(l);
            l->SetItemIndex(v < l->count() ? v : -1);
        }
        QWidget* first = w_.Widget(Tables().CompanionAt(a, 0));
        if (qobject_cast<Label*>(first) != nullptr ||
            qobject_cast<BitmapButton*>(first) != nullptr) {
            ModeChange(l); // the highlight; nothing is sent while refreshing
        }
    } else if (auto* e = qobject_cast<EditBox*>(c)) {
        ApplyValue(e, 0, true, v);
    }
}

void ChangeDispatch::RefreshPage(int module) {
    const ParameterStore& store = Store();
    PageState& page = w_.State().Page;
    const BindingTables& t = Tables();
    // 1.
    page.BindingBusy = true;
    st_.Refreshing = true;
    // 2.
    session_.PullFromDevice();
    // 3. The output page follows the output selection.
    const OutputSetup out = OutputSetupFor(session_.Sel().OutputSelect);
    SetPaneScale("MainMusLevelPane", out.LevelPaneScale);
    SetSliderMaximum("MainMusHPFreBar", out.FreqMaximum, out.FreqScale);
    SetSliderMaximum("MainMusLPFreBar", out.FreqMaximum, out.FreqScale);
    if (out.Subwoofer) {
        auto* lp = qobject_cast<Slider*>(Named("MainMusLPFreBar"));
        auto* pane = qobject_cast<ValuePane*>(Named("MainMusLPFrePane"));
        if (lp != nullptr && pane != nullptr) {
            const int pos = std::clamp(lp->Position(), 0, FreqSteps - 1);
            pane->SetCaption(QString::fromLatin1(
                                 FreqText[static_cast<std::size_t>(pos)].data(),
                                 static_cast<int>(FreqText[static_cast<std::size_t>(pos)].size())) +
                             "Hz");
        }
    }
    if (out.LinkAddress != 0) {
        const int r = out.RightModule;
        auto tag = [this](const char* n, int v) {
            if (QWidget* c = Named(n)) {
                SetTag(c, v);
            }
        };
        tag("MainLRLinkBox", out.LinkAddress);
        tag("MainRdelayBar", MakeAddr(r, 10));
        tag("MainRdelayPane", MakeAddr(r, 10));
        tag("MainRLevelBar", MakeAddr(r, 11));
        tag("MainRLevelPane", MakeAddr(r, 11));
    }
    {
        // The AUX gains are edited on whichever sub-page shows them.
        auto* aux = w_.findChild<QTabWidget*>("AuxPageCtrol");
        BindAuxGains(aux != nullptr && aux->currentIndex() == 1);
    }
    // 4.
    {
        const int scene = store.DeviceValue(MakeAddr(0, 86));
        Selection sel = session_.Sel();
        sel.Scene = (scene == 0 || scene == 1) ? scene : 0;
        session_.SetSelection(sel);
    }
    // 5.
    for (int d : EditorModules) {
        if (d != module && module != 100) {
            continue;
        }
        for (int s = 0; s < SlotCount[static_cast<std::size_t>(d)]; ++s) {
            const ModuleAddr a = MakeAddr(d, s);
            if (QWidget* c = At(a)) {
                RefreshControl(c, a, store.UiValue(a));
            }
        }
    }
    // 6. Right-channel output controls.
    if (out.LinkAddress != 0) {
        const int r = out.RightModule;
        for (int s : {10, 11}) {
            if (auto* bar = qobject_cast<Slider*>(At(MakeAddr(r, s)))) {
                RefreshControl(bar, MakeAddr(r, s), store.UiValue(MakeAddr(r, s)));
            }
        }
        if (auto* box = qobject_cast<DropList*>(Named("MainLRLinkBox"))) {
            const QSignalBlocker pushed(box);
            box->SetItemIndex(store.UiValue(out.LinkAddress));
        }
    }
    // 7. Pair views.
    st_.MusicLRView = RefreshedView(st_.MusicLRView, store.UiValue(8));
    page.MicView = RefreshedView(page.MicView, store.UiValue(MakeAddr(3, 13)));
    page.MainLRView = RefreshedView(page.MainLRView, store.UiValue(89));
    page.SurroundLRView = RefreshedView(page.SurroundLRView, store.UiValue(90));
    // 8.
    st_.ManualMode = store.UiValue(85) != 0 ? 1 : 0;
    w_.State().ManualMode = st_.ManualMode;
    // 9.
    if (auto* pitch = Named("MusPitchBar")) {
        auto* sw = qobject_cast<DropList*>(Named("MusPitchSW"));
        pitch->setEnabled(sw != nullptr && sw->ItemIndex() > 0);
    }
    // 10. Left/sync/right buttons.
    {
        int view = -1;
        if (page.CurrentModule == 3) {
            view = page.MicView;
        } else if (page.CurrentNavTag == 5) {
            view = page.MainLRView;
        } else if (page.CurrentNavTag == 6) {
            view = page.SurroundLRView;
        }
        if (view >= 0 && view <= 2) {
            for (int i : t.LeftSyncRightButtons) {
                if (QWidget* b = w_.Widget(i); b != nullptr && Tag(b) == view) {
                    ButtonAction(b, ButtonKind::LeftSyncRight);
                }
            }
        }
    }
    // 11. EQ through.
    if (auto* through = qobject_cast<BitmapButton*>(Named("MusEQAllpassBtn"))) {
        const int m = page.CurrentModule;
        const int first = m >= 0 && m < ModuleCount ? EqFirstSlot[static_cast<std::size_t>(m)] : 0;
        const ModuleAddr tag = m * 256 + first - 1;
        SetTag(through, tag);
        SetHint(through, InStore(tag) && store.UiValue(tag) == 0 ? "1" : "0");
        if (m == 2 || m == AuxModule) {
            SetHint(through, "1");
        }
        const int r = ButtonAction(through, ButtonKind::Toggle);
        const int tm = ModuleOf(tag);
        if (tm >= 0 && tm < ModuleCount) {
            st_.EqThroughFlag[static_cast<std::size_t>(tm)] = r;
        }
        if (QWidget* l = Named("EQPassLabel")) {
            l->setVisible(r != 0);
        }
    }
    // 12. Operating mode: the mode buttons' own handler (its send is held back).
    ModeButtonClick(
        qobject_cast<BitmapButton*>(Named(st_.ManualMode == 1 ? "ManulModeBtn" : "AutoModeBtn")));
    // 13. System page switches.
    {
        auto press = [this](const char* on, const char* off, bool first) {
            auto* a = qobject_cast<BitmapButton*>(Named(on));
            auto* b = qobject_cast<BitmapButton*>(Named(off));
            if (a != nullptr && b != nullptr) {
                a->SetDown(!first);
                b->SetDown(first);
            }
        };
        if (QWidget* g = Named("SysHintLoadGrop")) {
            g->setVisible(store.DeviceValue(MakeAddr(30, 21)) == 0);
        }
        press("SysLRBtn1", "SysLRBtn2", store.DeviceValue(MakeAddr(30, 3)) != 0);
        // STUB(lock): the panel lock switch is clicked by the lock's own handler.
        press("SysPanelBtn1", "SysPanelBtn2", store.DeviceValue(MakeAddr(30, 4)) != 0);
        press("SysVolRunBtn1", "SysVolRunBtn2", store.UiValue(MakeAddr(25, 9)) != 0);
    }
    // 14. Preset lists: STUB(presets) the save panel and preset page lists are
    // refilled by the device-mode lists from the session's names.
    // 15. Input list.
    if (auto* input = qobject_cast<DropList*>(Named("SysInputBox"))) {
        const QSignalBlocker pushed(input); // refilled, not chosen
        const int keep = input->ItemIndex();
        const int k = std::clamp(store.DeviceValue(MakeAddr(30, 20)), 0, 5);
        input->clear();
        const int lang = w_.State().Language;
        for (int i = 0; i <= k; ++i) {
            const NamePair& n = InputNames[static_cast<std::size_t>(i)];
            const std::string_view s = lang == Chinese ? n.Chinese : n.English;
            input->addItem(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
        }
        for (const std::vector<int>* g : {&t.InputButtons, &t.InputPanelButtons}) {
            for (std::size_t i = 0; i < g->size(); ++i) {
                if (QWidget* b = w_.Widget((*g)[i])) {
                    b->setVisible(static_cast<int>(i) <= k);
                }
            }
        }
        input->SetItemIndex(keep < input->count() ? keep : -1);
        if (keep >= 0 && keep < static_cast<int>(t.InputButtons.size())) {
            ButtonAction(w_.Widget(t.InputButtons[static_cast<std::size_t>(keep)]),
                         ButtonKind::Input);
        }
    }
    // 16 to 18.
    page.BindingBusy = false;
    if (w_.View() != nullptr) {
        w_.View()->RedrawEQCurve(AllPoints, page.CurrentModule);
    }
    st_.Refreshing = false;
    // 19. First unlock: the window has no unlock box to hand over to yet, so the stage
    // is left for it rather than used up with nothing shown.
}

void ChangeDispatch::ResetEq(int module) {
    const int m = ResetModule(module, session_.Sel());
    session_.ResetEq(m);
    RefreshPage(m);
}

void ChangeDispatch::CopyChannel(int module) {
    session_.CopyChannel(module, w_.State().Page.CurrentNavTag);
}

int ChangeDispatch::CurrentPoint(int pageKind) const {
    return pageKind >= 0 && pageKind < static_cast<int>(st_.CurrentPoint.size())
               ? st_.CurrentPoint[static_cast<std::size_t>(pageKind)]
               : 0;
}

LastChange ChangeDispatch::LastChanged() const {
    return {st_.LastChangeAddress, st_.LastChangeValue};
}

void ChangeDispatch::ActivateEdit(ModuleAddr address) {
    auto* edit = qobject_cast<EditBox*>(At(address));
    if (edit != nullptr && edit->isEnabled() && edit->isVisible()) {
        EditClick(edit);
    }
}

void ChangeDispatch::ApplyDragged(DragTarget target, ModuleAddr address, double raw) {
    QWidget* c = target == DragTarget::FilterFrequency ? w_.Widget(Tables().PartnerAt(address))
                                                       : At(address);
    if (target != DragTarget::FilterFrequency) {
        st_.ActiveEdit = c;
    }
    ApplyValue(c, 0, false, raw);
}

void ChangeDispatch::StepActiveEdit(int code) {
    ApplyTypedText(code);
}

void ChangeDispatch::ShowMessage(const SessionMessage& m) {
    const int lang = w_.State().Language;
    const std::string_view text = MessageTextPair(m.Id).In(lang);
    if (text.empty()) {
        return; // file messages are worded by the file windows
    }
    const std::string_view caption = MessageCaptionPair(m.Id).In(lang);
    QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (const std::string& arg : m.Args) {
        body = body.arg(QString::fromStdString(arg));
    }
    auto* box = new QMessageBox(
        m.Id == MessageId::ChangesNotSent ? QMessageBox::Warning : QMessageBox::Information,
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), body,
        QMessageBox::Ok, &w_);
    box->setObjectName("SessionMessageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ChangeDispatch::ValuesChanged(const ValuesChange& change) {
    if (change.Cause != ChangeCause::ProcessorValue) {
        return;
    }
    const ParameterStore& store = Store();
    const bool refreshing = st_.Refreshing;
    st_.Refreshing = true; // shown, never sent back
    for (ModuleAddr a = change.First; a <= change.Last; ++a) {
        if (!InStore(a) || ParameterStore::ToDeviceAddress(session_.Sel(), a) != a) {
            continue; // not the channel the editor shows
        }
        const int v = store.DeviceValue(a);
        session_.SetEditorValue(a, v);
        QWidget* partner = w_.Widget(Tables().PartnerAt(a));
        if (qobject_cast<ValuePane*>(partner) != nullptr) {
            ApplyValue(partner, 0, true, v); // the pane and its slider
        } else if (QWidget* c = At(a)) {
            RefreshControl(c, a, v);
        }
    }
    st_.Refreshing = refreshing;
}

void ChangeDispatch::RedrawCurve(int point) {
    if (w_.View() != nullptr) {
        w_.View()->RedrawEQCurve(point, w_.State().Page.CurrentModule);
    }
}

} // namespace dq5::ui
