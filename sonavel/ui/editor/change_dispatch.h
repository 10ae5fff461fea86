#pragma once
// The change dispatch and the page refresh of the editor window: every value
// control's handler family, the button-state routine, the equaliser reset, the
// channel copy and the redraw of a page from the stores. Changes reach the
// processor only through the editor session.

#include "sonavel/editor/editor_core.h"
#include "sonavel/model/binding.h"
#include "sonavel/session/session_events.h"
#include "sonavel/ui/page_dispatch.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <array>

class QKeyEvent;
class QWidget;

namespace dq5 {
class EditorSession;
class ParameterStore;
class BindingTables;
} // namespace dq5

namespace dq5::ui {

class BitmapButton;
class DeviceModes;
class TForm1;
class DropList;
class EditBox;
class Slider;
class SpinButton;

// The dispatch's own widget state (the rest is the editor core's).
struct DispatchState {
    QPointer<QWidget> ActiveEdit; // the hidden Example when none
    QString ActiveEditText;
    bool EditTyped = false;
    QPointer<QWidget> HighlightedEdit;
};

class ChangeDispatch : public QObject, public PageDispatch, public SessionObserver {
    Q_OBJECT
public:
    ChangeDispatch(TForm1& window, EditorCore& core);
    ~ChangeDispatch() override;

    // Connects the handler families of every bound control (once the window and its
    // panels exist).
    void ConnectHandlers();
    // The preset boxes the page refresh refills (none in window tests without them).
    void SetDeviceModes(DeviceModes* modes) { modes_ = modes; }

    // --- Dispatch routines ---------------------------------------------------------
    void ApplyValue(QWidget* control, int step, bool displayOnly, double x);
    void ApplyTypedText(int step);
    void ModeChange(DropList* list);
    int ButtonAction(QObject* button, ButtonKind kind) override;
    void SetOutputEditable(bool enabled);
    void UpdateEqResetButton();

    // --- Page refresh and channel copy -----------------------------------------------
    void RefreshPage(int module) override;
    void ResetEq(int module) override;
    void CopyChannel(int module);

    // --- Handler families ----------------------------------------------------------------
    void EditClick(EditBox* e);
    void EditKeyPress(EditBox* e, QKeyEvent* k);
    void EditExit(EditBox* e);
    void SpinStep(SpinButton* s, bool up);
    // A bound slider's handler for what it is for; a bound list's likewise.
    void SliderChange(Slider* s);
    void ListChange(DropList* l);
    // Moves the handlers make for the user (a kept volume order, a spin or mute beside
    // a slider, the Q/A keys, a mode label or type button choosing a list item): the
    // value is pushed without its signal and the control's handler run directly, so
    // every signal a handler hears is the user's own. A slider's handler runs when the
    // position changed; a list's when the item changed or `always`.
    void MoveSlider(Slider* bar, int position) override;
    void PickItem(DropList* list, int index, bool always);
    void ValueSliderChange(Slider* s);
    // A slider drag begins (press) or ends (release).
    void SliderGesture(bool begins);
    void GainSliderChange(Slider* s);
    void PhaseClick(BitmapButton* b);
    // An on/off button of its own slot (the recording mutes).
    void ToggleClick(BitmapButton* b);
    void FilterTypeChange(DropList* l);
    void InputListChange(DropList* l);
    void InputButtonClick(BitmapButton* b);
    // The input panel: its gain slider moves the music page's (whose handler applies,
    // shows and sends it), its source buttons act as the music page's of the same Tag.
    void PanelGainChange(Slider* s);
    void PanelInputClick(BitmapButton* b);
    void LinkBoxChange(DropList* l);
    void SameBtnClick(QObject* sender);
    void MainOutputClick(BitmapButton* b);
    void CenSurClick(BitmapButton* b);
    void MicButtonClick(BitmapButton* b);
    void HintButtonClick(BitmapButton* b);
    void LevelBarChange(Slider* s);
    void MuteClick(BitmapButton* b);
    void MasterVolumeChange(Slider* s);
    void EqThroughClick(BitmapButton* b);
    void EqResetClick();
    void SystemSwitchClick(BitmapButton* b);
    void DeqTypeClick(BitmapButton* b);
    void SpectrumClick(BitmapButton* b);
    // Automatic / manual buttons: draws both, sends the mode, locks the output page.
    void ModeButtonClick(BitmapButton* b);
    // A scene chosen: manual mode first, then the scene, and the page redrawn.
    void SceneButtonClick(BitmapButton* b);
    // The link button (LinkBtn) and the link menu's two items.
    void LinkButtonClick();
    void LinkMenuClick(bool link);
    // The link button's look as the link publishes it.
    void ShowLinkButton(bool linkedLook);

    // The curve view's requests.
    int CurrentPoint(int pageKind) const override;
    LastChange LastChanged() const override;
    void ActivateEdit(ModuleAddr address) override;
    void ApplyDragged(DragTarget target, ModuleAddr address, double raw) override;
    void StepActiveEdit(int code) override;

    DispatchState& State() { return st_; }
    const DispatchState& State() const { return st_; }

    // SessionObserver (the window itself redraws the pages after a read):
    // link messages in the interface language, in a box that does not block the link.
    void ShowMessage(const SessionMessage& m) override;
    // The link button follows the link's published look.
    void LinkChanged(const LinkView& view) override;
    // A value the processor reported by itself shows at once on its controls (display
    // only); the values of a transfer wait for its end (the window refreshes then).
    void ValuesChanged(const ValuesChange& change) override;

private:
    const ParameterStore& Store() const;
    const BindingTables& Tables() const;
    QWidget* At(ModuleAddr a) const;
    QWidget* Example() const;
    QWidget* Named(const char* name) const;
    void Send(ModuleAddr a, int value);
    void HighlightPoint(QWidget* edit, int kind);
    void RedrawCurve(int point);
    // The curve redrawn at the point remembered for the current page's kind.
    void RedrawAtPagePoint();
    void SetPaneScale(const char* pane, Scale scale);
    void SetSliderMaximum(const char* name, int maximum, Scale scale);
    void RefreshControl(QWidget* c, ModuleAddr a, int v);
    // What a slider's own handler shows for its position (its pane, mute button or
    // master volume order), run by the refresh after a blocked push.
    void ShowSliderValue(Slider* bar);
    // The input panel's gain slider and pane take the music page's (no signal).
    void MirrorInputGain(const Slider* mainBar);
    QWidget* InputPanel() const;
    int ButtonGroupChoose(const std::vector<int>& group, QObject* pressed);
    // The type list address a dynamic EQ type button belongs to (0 when none).
    ModuleAddr DeqTypeAddress(const QObject* button) const;
    ControlRole RoleAt(ModuleAddr a) const;
    // Where an AUX band gain edit stands, and its other edit (nullptr for others).
    enum class AuxGainSide : std::uint8_t { None, Strip, LimitsPage };
    AuxGainSide AuxGainSideOf(const QWidget* edit) const;
    QWidget* AuxGainTwin(const QWidget* edit) const;
    // Points the AUX band gain slots at the edits of the strip or of the limits page.
    void BindAuxGains(bool secondPage);

    TForm1& w_;
    EditorCore& core_;
    EditorSession& session_;
    DispatchState st_;
    // What each bound slider and list is for, as connected.
    QHash<const Slider*, ControlRole> sliderRoles_;
    QHash<const DropList*, ControlRole> listRoles_;
    DeviceModes* modes_ = nullptr;
    bool sliderGesture_ = false;
};

} // namespace dq5::ui
