#pragma once
// What the EQ curve view needs from the editor around it. The main window
// implements it; tests use a fake that records the calls.

#include "sonavel/model/address.h"

#include <string>

namespace dq5 {

class ParameterStore;

// Which control a dragged value goes to.
enum class DragTarget {
    BandFrequency,   // the band's frequency edit (ControlTable)
    BandGain,        // the band's gain edit (ControlTable)
    FilterFrequency, // the filter's frequency value pane (PartnerTable)
};

// The pair that the change dispatch and the band-mode handler record last.
struct LastChange {
    ModuleAddr Address = 0;
    int Value = 0;
    friend bool operator==(const LastChange&, const LastChange&) = default;
};

class EqViewHost {
public:
    virtual ~EqViewHost() = default;

    // --- Editor state -------------------------------------------------------------
    // Shown module * 256 + page index of the page area.
    virtual int CurrentPage() const = 0;
    virtual int ManualMode() const = 0; // 0 automatic, 1 manual
    virtual bool StartupDone() const = 0;
    virtual int OutputSelect() const = 0;
    virtual bool EqPassLabelVisible() const = 0; // "EQ Bypass" shown
    virtual int AuxTabIndex() const = 0;         // inner tab of the AUX page, -1 none
    // The redraw-suspend flag of the operating-mode buttons.
    virtual bool RedrawSuspended() const = 0;
    // Caption of the EQ point label at `index` (0..21) of page kind `pageKind`; empty
    // where the row has no label.
    virtual std::string PointLabelCaption(int pageKind, int index) const = 0;
    // True when AUXEQPointLabel1..3 are all transparent (the AUX page shows bands 4..6).
    virtual bool AuxPointLabelsTransparent() const = 0;
    // The band point last chosen on a page kind (kept by the change dispatch).
    virtual int CurrentPoint(int pageKind) const = 0;
    virtual LastChange LastChanged() const = 0;
    // Set by a click on a value edit of a channel page, cleared by a page switch.
    virtual bool WheelActive() const = 0;
    // The editor mirror is read through UiValue and UiRow only.
    virtual const ParameterStore& Store() const = 0;

    // --- Requests -----------------------------------------------------------------
    // Make the value edit bound at `address` ActiveEdit as a click on it does, when it
    // is a value edit that can take the focus.
    virtual void ActivateEdit(ModuleAddr address) = 0;
    // The change dispatch of a raw value (step 0, user mode) to the control of `target`
    // bound at `address`.
    virtual void ApplyValue(DragTarget target, ModuleAddr address, double raw) = 0;
    // The step operation on ActiveEdit: 1 up, 11 down.
    virtual void StepActiveEdit(int code) = 0;
    // A point drag begins (press) or ends (release, its last values sent): what it
    // changed is one step of the editor's history.
    virtual void PointGesture(bool /*begins*/) {}
};

} // namespace dq5
