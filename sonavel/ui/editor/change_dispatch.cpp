// The change dispatch's own parts: where controls are found, the AUX gain binding, the
// curve view's requests and the link's messages.
#include "sonavel/ui/editor/change_dispatch.h"

#include "sonavel/model/binding.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/model/scales.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "sonavel/ui/link_texts.h"
#include "sonavel/ui/main_window.h"

#include <QMessageBox>

#include <algorithm>

namespace dq5::ui {

ChangeDispatch::ChangeDispatch(TForm1& window, EditorCore& core)
    : QObject(&window), w_(window), core_(core), session_(core.Session()) {
    // The dispatch starts with the Example widget as its active edit and observes the session
    // until its destructor removes it.
    st_.ActiveEdit = Example();
    session_.AddObserver(*this);
}

ChangeDispatch::~ChangeDispatch() {
    session_.RemoveObserver(*this);
}

const ParameterStore& ChangeDispatch::Store() const {
    return session_.Store();
}

const BindingTables& ChangeDispatch::Tables() const {
    return w_.Tables();
}

QWidget* ChangeDispatch::At(ModuleAddr a) const {
    if (!InStore(a)) {
        return nullptr;
    }
    const int i = Tables().ControlAt(a);
    // Addresses outside the store, the example index and NoControl all give null.
    return i == ExampleIndex || i == NoControl ? nullptr : w_.Widget(i);
}

QWidget* ChangeDispatch::Example() const {
    return w_.findChild<QWidget*>("Example");
}

// The main window is searched first, then each non-null panel in order; the first match wins.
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

ModuleAddr ChangeDispatch::DeqTypeAddress(const QObject* button) const {
    const BindingTables& t = Tables();
    // Searches each module-2 slot's first three companions for the button; returns 0 if no slot
    // owns it.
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
    // In each pair, the first edit is on the strip and the second on the limits page.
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
    // Rebinds the gain addresses of the six AUX bands to one edit of each pair, so value updates
    // reach the page in view.
    for (int b = 0; b < 6; ++b) {
        const auto& pair = t.AuxGainEdits[static_cast<std::size_t>(b)];
        t.SetControlAt(MakeAddr(AuxModule, EqSlot(AuxModule, b, 2)),
                       secondPage ? pair.second : pair.first);
    }
}

ControlRole ChangeDispatch::RoleAt(ModuleAddr a) const {
    const int i = Tables().ControlAt(a);
    // An unbound address gives ControlRole::None instead of a table lookup.
    return i == NoControl ? ControlRole::None : Tables().Control(i).Role;
}

int ChangeDispatch::CurrentPoint(int pageKind) const {
    // A page kind outside the CurrentPoint array gives point 0.
    return pageKind >= 0 && pageKind < static_cast<int>(core_.CurrentPoint.size())
               ? core_.CurrentPoint[static_cast<std::size_t>(pageKind)]
               : 0;
}

LastChange ChangeDispatch::LastChanged() const {
    return {core_.LastChangeAddress, core_.LastChangeValue};
}

void ChangeDispatch::ActivateEdit(ModuleAddr address) {
    auto* edit = qobject_cast<EditBox*>(At(address));
    // Only an enabled, visible edit is clicked; others are ignored.
    if (edit != nullptr && edit->isEnabled() && edit->isVisible()) {
        EditClick(edit);
    }
}

void ChangeDispatch::ApplyDragged(DragTarget target, ModuleAddr address, double raw) {
    // A filter-frequency drag goes to the partner control and leaves ActiveEdit unchanged; other
    // drags set ActiveEdit before the value is applied.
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
    // Arguments fill the text's placeholders in order, since each QString::arg call replaces the
    // lowest-numbered one left.
    for (const std::string& arg : m.Args) {
        body = body.arg(QString::fromStdString(arg));
    }
    // ChangesNotSent shows a warning icon and every other message an information icon; the box
    // does not block and deletes itself when closed.
    auto* box = new QMessageBox(
        m.Id == MessageId::ChangesNotSent ? QMessageBox::Warning : QMessageBox::Information,
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())), body,
        QMessageBox::Ok, &w_);
    box->setObjectName("SessionMessageBox");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ChangeDispatch::RedrawCurve(int point) {
    // Without a curve view nothing is drawn.
    if (w_.View() != nullptr) {
        w_.View()->RedrawEQCurve(point, core_.Page.CurrentModule);
    }
}

void ChangeDispatch::RedrawAtPagePoint() {
    const int module = core_.Page.CurrentModule;
    // The module's EQ family is clamped to 0..9 before indexing CurrentPoint; for example, a
    // family of 12 reads slot 9.
    RedrawCurve(core_.CurrentPoint[static_cast<std::size_t>(
        std::clamp(EqFamily[static_cast<std::size_t>(module)], 0, 9))]);
}

} // namespace dq5::ui
