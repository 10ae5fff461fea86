// The editor core: page choice on the session's selection and the windows' intents.
#include "sonavel/editor/editor_core.h"

#include "sonavel/editor/access_rules.h"
#include "sonavel/editor/preset_rules.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/session/editor_session.h"

#include <variant>

namespace dq5 {

namespace {
// ResetEq with this module number stands for every channel at once, so Do keeps that reset out of
// the history.
constexpr int AllEqModules = 100;   // ResetEq of every channel
// StartAb refuses a comparison on this page while ManualMode is 0.
constexpr int OutputPageModule = 8; // the output page's editor rows
} // namespace

// abWatch_ is added to the session here and removed in the destructor, so the session only calls
// it while this core exists.
EditorCore::EditorCore(EditorSession& session) : session_(session), history_(session) {
    session_.AddObserver(abWatch_);
}

EditorCore::~EditorCore() {
    session_.RemoveObserver(abWatch_);
}

// Ending a comparison that is not running changes nothing, so Generation only grows when a
// comparison really ends.
void EditorCore::EndAb() {
    if (ab_.On()) {
        ab_.End();
        ++abGeneration_;
    }
}

// A finished transfer that read the processor replaces the values the snapshots were taken from; a
// finished write leaves the comparison running.
void EditorCore::AbWatch::ValuesChanged(const ValuesChange& change) {
    if (change.Cause == ChangeCause::TransferDone && change.Read) {
        core.EndAb();
    }
}

// Only a lost link or an abandoned transfer ends the comparison here; other link ends leave it
// running.
void EditorCore::AbWatch::LinkChanged(const LinkView& view) {
    if (view.Ended == LinkEnd::LinkLost || view.Ended == LinkEnd::TransferGivenUp) {
        core.EndAb();
    }
}

// The A/B switch is not a step of the history: an undo of it would leave the two
// snapshots out of step with what the processor holds.
// While the link reads or writes a whole set, single values are not sent: an undo
// or a switch then would change the stores alone.
bool EditorCore::TransferRunning() const {
    // Online, single values are sent, so a whole-set transfer counts only while offline and the
    // label shows linking, loading or downloading.
    const LinkText l = session_.View().Label;
    return !session_.Online() &&
           (l == LinkText::Linking || l == LinkText::Loading || l == LinkText::Downloading);
}

// A running comparison is kept as it is, so its snapshots survive repeated switches; a new one is
// started on the current module and selection, and the output page is refused in automatic mode.
bool EditorCore::StartAb() {
    // The outputs are locked in automatic mode.
    if (Page.CurrentModule == OutputPageModule && ManualMode == 0) {
        return false;
    }
    if (!ab_.On() && !ab_.Start(Page.CurrentModule, Sel(), Store())) {
        return false;
    }
    return true;
}

// The snapshot's values are written with no Begin or End around them, as the rule above needs;
// abGeneration_ grows so the window's buttons and the curve's second line follow.
Outcome EditorCore::Switch() {
    if (!StartAb()) {
        return Outcome::Nothing;
    }
    const std::vector<DeviceValue> values = ab_.Switch(Store());
    session_.WriteDeviceValues(values);
    ++abGeneration_;
    return Outcome::Sent;
}

const ParameterStore& EditorCore::Store() const {
    return session_.Store();
}

const Selection& EditorCore::Sel() const {
    return session_.Sel();
}

// ChangeSelection and ChoosePage work on a copy of the session's selection and write it back
// through here.
void EditorCore::SetSelection(const Selection& sel) {
    session_.SetSelection(sel);
}

namespace {
// Merges the lambdas below into one visitor, so std::visit calls the one for the intent's type;
// every alternative of Intent needs a lambda or the call does not compile.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

Outcome EditorCore::Do(const Intent& i) {
    EditorSession& s = session_;
    return std::visit(
        Overloaded{
            [&](const intent::SetValue& v) {
                // A redraw opens no gesture, so it makes no history step and sends nothing.
                if (Refreshing) {
                    s.KeepEditorValue(v.Address, v.Value);
                    return Outcome::Stored;
                }
                // On its own this is a one-value step; inside an outer gesture
                // (ApplyFilterImport's FilterImport, a drag) it joins that step, which keeps the
                // outer kind while Note still records the last value set.
                history_.Begin(GestureKind::Value);
                // The device address comes from the current selection, so the step names the
                // channel actually written.
                history_.Note(v.Address, ParameterStore::ToDeviceAddress(Sel(), v.Address),
                              v.Value);
                // The send lies between Begin and End, so End sees the changed mirror when it
                // compares it with the start.
                s.SendDatatoMCU(v.Address, v.Value);
                history_.End();
                return Outcome::Sent;
            },
            [&](const intent::KeepValue& v) {
                s.KeepEditorValue(v.Address, v.Value);
                return Outcome::Stored;
            },
            [&](const intent::ShowValue& v) {
                s.SetEditorValue(v.Address, v.Value);
                return Outcome::Stored;
            },
            [&](const intent::ResetEq& r) {
                // Every channel at once is the start-up's flat set, not the user's.
                const bool users = r.Module != AllEqModules;
                if (users) {
                    history_.Begin(GestureKind::ResetEq);
                }
                s.ResetEq(r.Module);
                // Begin and End test the same flag, so the gesture depth stays balanced.
                if (users) {
                    history_.End();
                }
                return Outcome::Sent;
            },
            [&](const intent::CopyChannel& c) {
                // All writes the copy makes to the partner channel become one CopyChannel step.
                history_.Begin(GestureKind::CopyChannel);
                s.CopyChannel(c.Module, c.NavTag);
                history_.End();
                return Outcome::Stored;
            },
            [&](const intent::PullFromDevice&) {
                s.PullFromDevice();
                return Outcome::Stored;
            },
            [&](const intent::Link&) {
                s.Link();
                return Outcome::Done;
            },
            [&](const intent::Unlink&) {
                s.Unlink();
                return Outcome::Done;
            },
            [&](const intent::Leave&) {
                s.LeaveOnClose();
                return Outcome::Done;
            },
            [&](const intent::RecallPreset& r) {
                // Indexes below 0 or from PresetSlots up never reach the session.
                if (r.Index < 0 || r.Index >= PresetSlots) {
                    return Outcome::Refused;
                }
                s.RecallPreset(r.List, r.Index);
                return Outcome::Sent;
            },
            [&](const intent::StorePreset& p) {
                // The frame carries one byte per character; offline the store is not
                // started at all: nothing is sent or left pending.
                const std::u32string name(p.Name.begin(), p.Name.end());
                if (!IsPresetName(name)) {
                    return Outcome::Refused;
                }
                // The session's false, for example while offline, becomes Refused.
                return s.StorePreset(p.List, p.Index, p.Name) ? Outcome::Sent : Outcome::Refused;
            },
            [&](const intent::LoadFile& f) { return FileAction(f.Kind, f.Name, false); },
            [&](const intent::SaveFile& f) { return FileAction(f.Kind, f.Name, true); },
            [&](const intent::UnlockStep&) {
                s.RunUnlockStep();
                return Outcome::Done;
            },
            [&](const intent::GiveUp&) {
                s.GiveUp();
                return Outcome::Done;
            },
            [&](const intent::ChangePanelPassword& p) {
                // The two passwords differ only in the length they must have.
                if (!IsPassword(p.Text, PanelPasswordLength)) {
                    return Outcome::Refused;
                }
                s.ChangePanelPassword(p.Text);
                return Outcome::Sent;
            },
            [&](const intent::ChangeSysPassword& p) {
                if (!IsPassword(p.Text, SysPasswordLength)) {
                    return Outcome::Refused;
                }
                s.ChangeSysPassword(p.Text);
                return Outcome::Sent;
            },
            [&](const intent::BeginGesture& g) {
                // Window gestures must pair; an unmatched Begin leaves CanUndo and CanRedo false
                // until its End arrives.
                history_.Begin(g.Kind);
                return Outcome::Done;
            },
            [&](const intent::EndGesture&) {
                history_.End();
                return Outcome::Done;
            },
            [&](const intent::Undo&) {
                // The transfer test comes first, so the history is not touched while a whole set
                // is moving.
                return !TransferRunning() && history_.Undo() ? Outcome::Sent : Outcome::Nothing;
            },
            [&](const intent::Redo&) {
                return !TransferRunning() && history_.Redo() ? Outcome::Sent : Outcome::Nothing;
            },
            [&](const intent::AbSwitch&) {
                return TransferRunning() ? Outcome::Nothing : Switch();
            },
            [&](const intent::AbCopy&) {
                // The shown channel is copied into the snapshot not shown; nothing is sent, hence
                // Stored.
                if (!StartAb()) {
                    return Outcome::Nothing;
                }
                ab_.CopyToOther(Store());
                ++abGeneration_;
                return Outcome::Stored;
            },
            [&](const intent::AbEnd&) {
                if (!ab_.On()) {
                    return Outcome::Nothing;
                }
                EndAb();
                return Outcome::Done;
            },
        },
        i);
}

Outcome EditorCore::FileAction(FileKind kind, const std::string& name, bool save) {
    // Both are cleared first, so a refusal never shows the lines or result of an earlier file.
    FileLines.clear();
    LastFile = {};
    // The typed name stays a name inside the kind's folder; no name is no file.
    const std::optional<std::filesystem::path> path = ParamFilePath(kind, Folders, name);
    if (!path) {
        // An empty name counts as not found, any other rejected name as bad; Path is still set to
        // the kind's folder, the name and the extension, so the report shows what was tried.
        LastFile.Error = name.empty() ? FileError::NotFound : FileError::BadName;
        LastFile.Path = (kind == FileKind::Param ? Folders.KxModeDir : Folders.HintModeDir) /
                        (name + std::string(FileExtension(kind)));
        return Outcome::Refused;
    }
    if (save) {
        // A save changes nothing on the processor, so it opens no gesture.
        LastFile = session_.SaveFile(kind, *path, FileLines);
    } else {
        // What a load changes is undone as one step.
        history_.Begin(GestureKind::FileLoad);
        LastFile = session_.LoadFile(kind, *path, FileLines);
        history_.End();
    }
    if (!LastFile.Ok()) {
        return Outcome::Refused;
    }
    // A load's values go to the processor (Sent); a save only writes the PC file (Stored).
    return save ? Outcome::Stored : Outcome::Sent;
}

PageChoice EditorCore::ChoosePage(int tag) {
    Selection sel = Sel();
    // SelectPage may change the copied selection; it is written back even when unchanged.
    const PageChoice c = SelectPage(tag, Page, sel, Store(), ManualMode != 0);
    SetSelection(sel);
    // Leaving the compared channel ends the comparison with the channel as shown.
    if (ab_.On() && !ab_.SameChannel(Page.CurrentModule, sel)) {
        EndAb();
    }
    return c;
}

} // namespace dq5
