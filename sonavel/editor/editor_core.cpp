// The editor core: page choice on the session's selection and the windows' intents.
#include "sonavel/editor/editor_core.h"

#include "sonavel/editor/preset_rules.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/session/editor_session.h"

#include <variant>

namespace dq5 {

const ParameterStore& EditorCore::Store() const {
    return session_.Store();
}

const Selection& EditorCore::Sel() const {
    return session_.Sel();
}

void EditorCore::SetSelection(const Selection& sel) {
    session_.SetSelection(sel);
}

namespace {
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

Outcome EditorCore::Do(const Intent& i) {
    EditorSession& s = session_;
    return std::visit(
        Overloaded{
            [&](const intent::SetValue& v) {
                if (Refreshing) {
                    s.KeepEditorValue(v.Address, v.Value);
                    return Outcome::Stored;
                }
                s.SendDatatoMCU(v.Address, v.Value);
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
                s.ResetEq(r.Module);
                return Outcome::Sent;
            },
            [&](const intent::CopyChannel& c) {
                s.CopyChannel(c.Module, c.NavTag);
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
                return s.StorePreset(p.List, p.Index, p.Name) ? Outcome::Sent : Outcome::Refused;
            },
            [&](const intent::LoadFile& f) { return FileAction(f.Kind, f.Name, false); },
            [&](const intent::SaveFile& f) { return FileAction(f.Kind, f.Name, true); },
        },
        i);
}

Outcome EditorCore::FileAction(FileKind kind, const std::string& name, bool save) {
    FileLines.clear();
    LastFile = {};
    // The typed name stays a name inside the kind's folder; no name is no file.
    const std::optional<std::filesystem::path> path = ParamFilePath(kind, Folders, name);
    if (!path) {
        LastFile.Error = name.empty() ? FileError::NotFound : FileError::BadName;
        LastFile.Path = (kind == FileKind::Param ? Folders.KxModeDir : Folders.HintModeDir) /
                        (name + std::string(FileExtension(kind)));
        return Outcome::Refused;
    }
    LastFile = save ? session_.SaveFile(kind, *path, FileLines)
                    : session_.LoadFile(kind, *path, FileLines);
    if (!LastFile.Ok()) {
        return Outcome::Refused;
    }
    return save ? Outcome::Stored : Outcome::Sent;
}

PageChoice EditorCore::ChoosePage(int tag) {
    Selection sel = Sel();
    const PageChoice c = SelectPage(tag, Page, sel, Store(), ManualMode != 0);
    SetSelection(sel);
    return c;
}

} // namespace dq5
