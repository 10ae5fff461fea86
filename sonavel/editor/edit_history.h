#pragma once
// The editor's undo and redo: each user gesture that changed the processor's values
// is one step of (device address, old value, new value), found by comparing the
// device mirror at the gesture's end with its state at the start.

#include "sonavel/model/address.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/session/session_events.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace dq5 {

class EditorSession;

// What a step was; the window words it.
enum class GestureKind : std::uint8_t {
    Value,        // one value: a click, a key, a picked item
    SliderDrag,   // a whole slider drag
    PointDrag,    // a whole drag of a curve point (frequency and gain together)
    TypedValue,   // a value typed and committed
    CopyChannel,  // a channel copied onto its partner
    ResetEq,      // a channel's equaliser back to flat
    FileLoad,     // a parameter or EQ file loaded
    FilterImport, // a filter list mapped onto a channel
    AbSwitch,     // the A/B comparison switched the channel
};

struct ValueChange {
    ModuleAddr Device = 0;
    HighLowData Old = 0;
    HighLowData New = 0;
    friend bool operator==(const ValueChange&, const ValueChange&) = default;
};

// What a step's description is made of.
struct StepSubject {
    GestureKind Kind = GestureKind::Value;
    ModuleAddr EditorAddr = -1; // the value the user set last in the step; -1 none
    ModuleAddr DeviceAddr = 0;  // where it went (the first change when none)
    int Value = 0;              // its new value
    int Changes = 0;            // values the step changed
};

struct HistoryStep {
    StepSubject Subject;
    std::vector<ValueChange> Changes; // in address order
};

class EditHistory : public SessionObserver {
public:
    static constexpr int MaxSteps = 500;
    // Values all steps together keep at most (about 1.2 MB); the oldest steps go first,
    // the newest always stays.
    static constexpr std::size_t MaxChanges = 100000;
    // Modules 26 (commands) and up (the system module's presets, passwords, lock) are
    // never part of a step.
    static constexpr int LastRecordedModule = 25;

    explicit EditHistory(EditorSession& session);
    ~EditHistory() override;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // A gesture: what changes between Begin and the matching End is one step.
    // Gestures nest; the outermost one's kind names the step.
    void Begin(GestureKind kind);
    void End();
    bool InGesture() const { return depth_ > 0; }
    // The value a gesture's description names (the last one set wins).
    void Note(ModuleAddr editorAddr, ModuleAddr deviceAddr, int value);

    // Writes the last step's old values (or the next undone step's new ones) through
    // the session's send path. False when there is none or a gesture is open.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !undo_.empty() && depth_ == 0; }
    bool CanRedo() const { return !redo_.empty() && depth_ == 0; }
    const StepSubject* NextUndo() const;
    const StepSubject* NextRedo() const;
    int UndoSteps() const { return static_cast<int>(undo_.size()); }
    int RedoSteps() const { return static_cast<int>(redo_.size()); }
    // Everything forgotten (the processor's state was replaced from outside).
    void Clear();
    // Grows whenever the steps change (the window updates its buttons on it).
    std::uint64_t Generation() const { return generation_; }

    // SessionObserver: a read, a recall or a lost link clears the history; a value
    // the processor set by itself is no user change.
    void ValuesChanged(const ValuesChange& change) override;
    void LinkChanged(const LinkView& view) override;

private:
    void Write(const HistoryStep& step, bool forward);

    EditorSession& session_;
    void Trim();

    std::deque<HistoryStep> undo_;
    std::size_t kept_ = 0; // changes held by undo_ and redo_
    std::vector<HistoryStep> redo_;
    MirrorTable start_{}; // the device mirror when the open gesture began
    StepSubject open_;
    int depth_ = 0;
    std::uint64_t generation_ = 0;
    LinkEnd lastEnded_ = LinkEnd::None;
};

} // namespace dq5
