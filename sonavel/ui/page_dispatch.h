#pragma once
// What the main window calls where the change dispatch and the page refresh take
// over: RefreshPage, ButtonAction, ResetEq, the keys' slider moves and the curve
// view's requests.

#include "sonavel/editor/button_kind.h"
#include "sonavel/eq/eq_view_host.h"

class QObject;

namespace dq5::ui {

class Slider;

class PageDispatch {
public:
    virtual ~PageDispatch() = default;
    // Redraws every control of a module's page from the editor mirror.
    virtual void RefreshPage(int module) = 0;
    // The button-state routine: draws a button group and returns the kind's result.
    virtual int ButtonAction(QObject* button, ButtonKind kind) = 0;
    // Resets a channel's EQ bands to their defaults (100: every channel, mirrors only).
    virtual void ResetEq(int module) = 0;
    // Moves a slider for the user (the Q/A volume keys) and runs its handler.
    virtual void MoveSlider(Slider* bar, int position) = 0;

    // The curve view's side: the dispatch state it reads and the requests it makes.
    virtual int CurrentPoint(int /*pageKind*/) const { return 0; }
    virtual LastChange LastChanged() const { return {}; }
    virtual void ActivateEdit(ModuleAddr /*address*/) {}
    virtual void ApplyDragged(DragTarget /*target*/, ModuleAddr /*address*/, double /*raw*/) {}
    virtual void StepActiveEdit(int /*code*/) {}
};

} // namespace dq5::ui
