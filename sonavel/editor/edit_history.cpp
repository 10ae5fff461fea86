// Undo and redo of the editor's gestures over the session's device mirror and send path.
#include "sonavel/editor/edit_history.h"

#include "sonavel/session/editor_session.h"

namespace dq5 {

EditHistory::EditHistory(EditorSession& session) : session_(session) {
    // Registers for value and link notices, which keep the open gesture's starting point and the
    // lists in step with the processor; the destructor unregisters.
    session_.AddObserver(*this);
}

EditHistory::~EditHistory() {
    session_.RemoveObserver(*this);
}

void EditHistory::Begin(GestureKind kind) {
    // Gestures may nest. Only the outermost Begin takes the snapshot and opens the subject.
    if (depth_++ > 0) {
        return;
    }
    start_ = session_.Store().DeviceMirror();
    open_ = StepSubject{kind};
}

void EditHistory::Note(ModuleAddr editorAddr, ModuleAddr deviceAddr, int value) {
    // Notes outside a gesture, or for modules past LastRecordedModule, are dropped; within a
    // gesture the last note wins.
    if (depth_ == 0 || ModuleOf(deviceAddr) > LastRecordedModule) {
        return;
    }
    open_.EditorAddr = editorAddr;
    open_.DeviceAddr = deviceAddr;
    open_.Value = value;
}

void EditHistory::End() {
    // An End without a matching Begin does nothing, and inner Ends only unwind the depth.
    if (depth_ == 0 || --depth_ > 0) {
        return;
    }
    const MirrorTable& now = session_.Store().DeviceMirror();
    HistoryStep step{open_, {}};
    for (int m = 0; m <= LastRecordedModule; ++m) {
        const auto& before = start_[static_cast<std::size_t>(m)];
        const auto& after = now[static_cast<std::size_t>(m)];
        // Whole rows are compared first, so unchanged modules are skipped without a slot-by-slot
        // scan.
        if (before == after) {
            continue;
        }
        for (int s = 0; s < SlotRoom; ++s) {
            const auto i = static_cast<std::size_t>(s);
            if (before[i] != after[i]) {
                step.Changes.push_back({MakeAddr(m, s), before[i], after[i]});
            }
        }
    }
    // A gesture that changed nothing records no step and leaves the redo list as it was.
    if (step.Changes.empty()) {
        return;
    }
    step.Subject.Changes = static_cast<int>(step.Changes.size());
    // With a negative editor address in the subject, the first change supplies the device address
    // and value shown.
    if (step.Subject.EditorAddr < 0) {
        step.Subject.DeviceAddr = step.Changes.front().Device;
        step.Subject.Value = step.Changes.front().New;
    }
    // A new step drops all redo steps, so their changes come off the count before it grows by this
    // step.
    for (const HistoryStep& r : redo_) {
        kept_ -= r.Changes.size();
    }
    redo_.clear();
    kept_ += step.Changes.size();
    undo_.push_back(std::move(step));
    Trim();
    ++generation_;
}

void EditHistory::Trim() {
    // At least one step is always kept, even when that step alone has more than MaxChanges
    // changes.
    while (undo_.size() > 1 && (static_cast<int>(undo_.size()) > MaxSteps || kept_ > MaxChanges)) {
        kept_ -= undo_.front().Changes.size();
        undo_.pop_front();
    }
}

void EditHistory::Write(const HistoryStep& step, bool forward) {
    std::vector<DeviceValue> values;
    values.reserve(step.Changes.size());
    for (const ValueChange& c : step.Changes) {
        // Undo sends each Old value and redo each New value, in the order the changes were
        // recorded.
        values.push_back({c.Device, forward ? c.New : c.Old});
    }
    session_.WriteDeviceValues(values);
}

bool EditHistory::Undo() {
    if (!CanUndo()) {
        return false;
    }
    HistoryStep step = std::move(undo_.back());
    undo_.pop_back();
    // The step moves to the other list after its values are sent.
    Write(step, false);
    redo_.push_back(std::move(step));
    ++generation_;
    return true;
}

bool EditHistory::Redo() {
    if (!CanRedo()) {
        return false;
    }
    HistoryStep step = std::move(redo_.back());
    redo_.pop_back();
    Write(step, true);
    undo_.push_back(std::move(step));
    ++generation_;
    return true;
}

const StepSubject* EditHistory::NextUndo() const {
    return undo_.empty() ? nullptr : &undo_.back().Subject;
}

const StepSubject* EditHistory::NextRedo() const {
    return redo_.empty() ? nullptr : &redo_.back().Subject;
}

void EditHistory::Clear() {
    if (undo_.empty() && redo_.empty()) {
        return;
    }
    undo_.clear();
    redo_.clear();
    kept_ = 0;
    // generation_ grows on every change to the lists, but an already empty history leaves it
    // unchanged.
    ++generation_;
}

void EditHistory::ValuesChanged(const ValuesChange& change) {
    // A completed read replaces the whole mirror, so the history is cleared, and an open gesture
    // restarts from the values read.
    if (change.Cause == ChangeCause::TransferDone && change.Read) {
        Clear();
        if (depth_ > 0) {
            start_ = session_.Store().DeviceMirror();
        }
    } else if (change.Cause == ChangeCause::ProcessorValue && depth_ > 0) {
        // Not the user's: the open gesture starts from it.
        for (ModuleAddr a = change.First; a <= change.Last; ++a) {
            // Updating start_ keeps these processor values out of the step that End builds.
            if (InStore(a)) {
                start_[static_cast<std::size_t>(ModuleOf(a))][static_cast<std::size_t>(SlotOf(a))] =
                    session_.Store().DeviceValue(a);
            }
        }
    }
}

void EditHistory::LinkChanged(const LinkView& view) {
    const bool lost = view.Ended == LinkEnd::LinkLost || view.Ended == LinkEnd::TransferGivenUp;
    // Clears once, on the move into a lost or given-up end, not again while the same end is
    // reported.
    if (lost && view.Ended != lastEnded_) {
        Clear();
    }
    lastEnded_ = view.Ended;
}

} // namespace dq5
