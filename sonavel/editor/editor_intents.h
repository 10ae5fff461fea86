#pragma once
// What the windows ask of the editor core: one typed intent per kind of user action
// (a value set, a display's correction, the equaliser reset, a channel copy, the
// link buttons), and what the core made of it.

#include "sonavel/editor/edit_history.h"
#include "sonavel/files/file_format.h"
#include "sonavel/model/address.h"
#include "sonavel/session/session_events.h"

#include <cstdint>
#include <string>
#include <variant>

namespace dq5 {

namespace intent {
// The user set a value: an edit finished, a slider moved, an item picked, a button
// clicked, or a move the handlers make on the user's behalf (a kept volume order).
struct SetValue {
    ModuleAddr Address = 0;
    int Value = 0;
};
// A display corrected a value the processor reported (an AUX limit out of range):
// both mirrors keep it, nothing is sent.
struct KeepValue {
    ModuleAddr Address = 0;
    int Value = 0;
};
// A value shown in the editor mirror only: one the processor reported, or one a
// display lowered (a Q above its range).
struct ShowValue {
    ModuleAddr Address = 0;
    int Value = 0;
};
// The page's equaliser back to flat.
struct ResetEq {
    int Module = 0;
};
// The shown channel copied to its partner.
struct CopyChannel {
    int Module = 0;
    int NavTag = 0;
};
// The editor mirror taken over from the processor's values (a redraw from them).
struct PullFromDevice {};
struct Link {};
struct Unlink {};
// The window closes: the processor is told the editor leaves.
struct Leave {};
// A stored preset of the processor recalled (index 0..15), after the user's Yes.
struct RecallPreset {
    PresetList List = PresetList::A;
    int Index = 0;
};
// The current settings stored in the processor under a name, after the user's Yes.
struct StorePreset {
    PresetList List = PresetList::A;
    int Index = 0;
    std::string Name;
};
// A file of the PC's folder for the kind, by the name typed (without extension): loaded
// into the processor, or written from the current settings.
struct LoadFile {
    FileKind Kind = FileKind::Param;
    std::string Name;
};
struct SaveFile {
    FileKind Kind = FileKind::Param;
    std::string Name;
};
// A gesture begins or ends (a drag from press to release, a typed value, a file
// load): what it changes is undone in one step.
struct BeginGesture {
    GestureKind Kind = GestureKind::Value;
};
struct EndGesture {};
struct Undo {};
struct Redo {};
// A/B: switch the processor to the other snapshot (starting the comparison on the
// shown channel), copy the channel into the snapshot not shown, or stop comparing
// with the channel as shown.
struct AbSwitch {};
// The processor is locked and the page refresh found it so: the unlock step.
struct UnlockStep {};
// The user answered the new-version notice: the link is given up.
struct GiveUp {};
// A new panel password (four digits) or administrator password (six digits), checked
// and confirmed by the user; refused when it has not the length the processor keeps.
struct ChangePanelPassword {
    std::string Text;
};
struct ChangeSysPassword {
    std::string Text;
};
struct AbCopy {};
struct AbEnd {};
} // namespace intent

using Intent =
    std::variant<intent::SetValue, intent::KeepValue, intent::ShowValue, intent::ResetEq,
                 intent::CopyChannel, intent::PullFromDevice, intent::Link, intent::Unlink,
                 intent::Leave, intent::RecallPreset, intent::StorePreset, intent::LoadFile,
                 intent::SaveFile, intent::BeginGesture, intent::EndGesture, intent::Undo,
                 intent::Redo, intent::AbSwitch, intent::AbCopy, intent::AbEnd, intent::UnlockStep,
                 intent::GiveUp, intent::ChangePanelPassword, intent::ChangeSysPassword>;

// What an intent changed.
enum class Outcome : std::uint8_t {
    Sent,    // the processor is given the change (queued, or kept for it while offline)
    Stored,  // the stores changed and nothing goes to the processor
    Done,    // a link or page action was started
    Refused, // nothing was done: offline, or a file refused (see EditorCore::LastFile)
    Nothing, // nothing to do (no step to undo, no channel to compare)
};

} // namespace dq5
