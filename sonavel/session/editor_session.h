#pragma once
// The editor session: the one object between the core and every window or tool.
// It owns the parameter store, the link lifecycle with its send path and parser,
// and the processor's own data; it takes typed commands and publishes typed
// notifications (session_events.h). Plain C++: no widgets, no interface text.

#include "sonavel/files/file_format.h"
#include "sonavel/link/link_settings.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/session/session_events.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dq5 {

class BindingTables;
class LinkDriver;
class LinkInput;
class LinkLifecycle;

// One value at a device address.
struct DeviceValue {
    ModuleAddr Addr = 0;
    HighLowData Value = 0;
    friend bool operator==(const DeviceValue&, const DeviceValue&) = default;
};

class EditorSession {
public:
    // Values a set may add to the send queue (499 places, the newest overwritten
    // when full); a larger set goes as the link's bulk write.
    static constexpr int ComfortableQueue = 300;

    EditorSession();
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // The timers and transports (the communications form in the programs, a fake in
    // tests). Must outlive the session's use of the link.
    void AttachDriver(LinkDriver& driver);

    void AddObserver(SessionObserver& observer);
    void RemoveObserver(SessionObserver& observer);

    // --- Values -----------------------------------------------------------------
    // Read-only: every write goes through a command below, so the session knows it.
    const ParameterStore& Store() const;
    // Which processor modules the editor's shared pages stand for now: the remap of
    // every editor address. The editor sets it as pages are chosen; a full read sets
    // its scene to the processor's before anything is pulled.
    const Selection& Sel() const;
    void SetSelection(const Selection& sel);
    // An editor change: both mirrors through the remap, then sent or queued.
    void SendDatatoMCU(ModuleAddr editorAddr, HighLowData value);
    // The same, then the next answer is awaited before anything else goes out.
    void SendEQDatatoMCU(ModuleAddr editorAddr, HighLowData value);
    // Both mirrors through the remap, nothing sent: a value the editor corrected on
    // display or set while it was redrawing a page.
    void KeepEditorValue(ModuleAddr editorAddr, HighLowData value);
    // The editor mirror only: a value shown as the processor reported it, or lowered
    // for display.
    void SetEditorValue(ModuleAddr editorAddr, HighLowData value);
    // The editor modules' rows of the editor mirror from the device mirror.
    void PullFromDevice();
    // The editor's controls are bound: their start values go into the device mirror.
    void BindControls(BindingTables& tables);
    // Default bands for `module` (resolved; 100: every channel, mirrors only) and,
    // for one channel, the processor's own reset command.
    void ResetEq(int module);
    // Copies the shown channel onto its partner in the device mirror.
    void CopyChannel(int module, int currentNavTag);
    // A device address as it is, for tools: device mirror, then sent or queued.
    void WriteDeviceValue(ModuleAddr deviceAddr, HighLowData value);
    // Device addresses as they are, from the editor (an undo, an A/B switch): each
    // sent like a change while the queue takes them comfortably, otherwise kept in
    // the device mirror and written with the link's bulk write. Publishes one
    // Written change over the addresses.
    void WriteDeviceValues(const std::vector<DeviceValue>& values);
    // Nothing queued, nothing unanswered, no completion step pending, online.
    bool Idle() const;

    // --- Link ---------------------------------------------------------------------
    void SetLinkSettings(const LinkSettings& settings);
    const LinkSettings& Settings() const;
    // Only the pace of the bulk transfers, from the next transfer on (a search or a
    // transfer running goes on as it was).
    void SetFastTransfer(bool on);
    void Link();   // link button
    void Unlink(); // unlink button: leaving notice, offline
    // The close button: leaving notice when online.
    void LeaveOnClose();
    const LinkView& View() const;
    bool Online() const;
    // One search tick now instead of at the next Timer1 tick (tools do not wait a second).
    void SearchNow();
    // The last HID device change found the processor.
    bool HidFound() const;

    // --- Presets --------------------------------------------------------------------
    const PresetNames& Names(PresetList list) const;
    void RecallPreset(PresetList list, int index);
    // Keeps the name, sends it and waits for the processor's own answer; the answer
    // publishes PresetNamesChanged and a PresetSaved message. False when offline.
    bool StorePreset(PresetList list, int index, std::string_view name);

    // --- Whole sets -------------------------------------------------------------------
    // Reads, checks and applies a file to the device mirror, then writes the set to
    // the processor (parameter file: modules 0..21, EQ file: 22..24). A file that fails any
    // check changes nothing and publishes its message.
    FileResult LoadFile(FileKind kind, const std::filesystem::path& path, LineBuffer& buffer);
    // Writes the device mirror rows of the kind to `path` (replaced only once whole).
    FileResult SaveFile(FileKind kind, const std::filesystem::path& path, LineBuffer& buffer);
    // Writes the whole set of the kind from the device mirror (only when online).
    void WriteAll(FileKind kind);
    // Reads everything from the processor again (only when online).
    void ReadAll();
    // Reads only the given steps again (module numbers 0..29 with the
    // per-module request, system steps 30..41); false when not online.
    bool ReadSteps(const std::vector<int>& steps);

    // --- Processor data ------------------------------------------------------------
    const ProcessorData& Data() const;
    const std::string& DeviceNumber() const;
    const std::string& PanelPassword() const;
    const std::string& SysPassword() const;
    // Sends a new panel password (four digits) and confirms it when online.
    void ChangePanelPassword(std::string_view text);
    // Sends a new system password (six digits).
    void ChangeSysPassword(std::string_view text);
    // Something answered since the last link start (a processor is there).
    bool DeviceAnswered() const;

    // 0 after start and at every search, 1 after the first full read, 2 once the
    // unlock step ran for this connection.
    int UnlockStage() const;
    // The page refresh found the processor locked while UnlockStage is 1.
    void RunUnlockStep();
    // The user answered the new-version notice: the link is given up (its status reset).
    void GiveUp();

    // What the transport layer hands the link: ticks, received bytes, HID devices.
    LinkInput& Input();

private:
    // Tests set up a processor's state and look inside the link through an accessor
    // of their own.
    friend struct SessionTestAccess;
    ParameterStore& WritableStore();
    LinkLifecycle& Lifecycle();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace dq5
