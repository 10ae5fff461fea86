#pragma once
// The editor session: the one object between the core and every window or tool.
// It owns the parameter store, the link lifecycle with its send path and parser,
// and the processor's own data; it takes typed commands and publishes typed
// notifications (session_events.h). Plain C++: no widgets, no interface text.

#include "sonavel/files/file_format.h"
#include "sonavel/model/parameter_store.h"
#include "sonavel/session/session_events.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dq5 {

class LinkDriver;
class LinkLifecycle;

// Where the link search may go.
struct LinkSettings {
    std::optional<CommType> Only;         // keep the search on one transport (tools, --tcp …)
    std::string TcpHost;                  // IPstrEdit
    std::string TcpPort = "8899";         // IPPortStrEdit
    std::vector<std::string> SerialPorts; // ComComboBox1
    int SerialIndex = -1;                 // selected entry, -1 none
    // Tools: the first answer starts the read at once, and the read after the
    // search covers only these steps (modules 0..29, system steps 30..41; empty:
    // online right after the identity exchange). The editor keeps the full read.
    bool ReadAtOnce = false;
    std::optional<std::vector<int>> ReadPlan;
};

class EditorSession {
public:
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
    ParameterStore& Store();
    const ParameterStore& Store() const;
    // An editor change: both mirrors through the remap, then sent or queued.
    void SendDatatoMCU(ModuleAddr editorAddr, HighLowData value);
    // The same, then the next answer is awaited before anything else goes out.
    void SendEQDatatoMCU(ModuleAddr editorAddr, HighLowData value);
    // A device address as it is, for tools: device mirror, then sent or queued.
    void WriteDeviceValue(ModuleAddr deviceAddr, HighLowData value);
    // Nothing queued, nothing unanswered, no completion step pending, online.
    bool Idle() const;

    // --- Link ---------------------------------------------------------------------
    void SetLinkSettings(const LinkSettings& settings);
    const LinkSettings& Settings() const;
    void Link();   // link button
    void Unlink(); // unlink button: leaving notice, offline
    // The close button: leaving notice when online.
    void LeaveOnClose();
    const LinkView& View() const;
    bool Online() const;

    // --- Presets --------------------------------------------------------------------
    const PresetNames& Names(PresetList list) const;
    void RecallPreset(PresetList list, int index);
    // Keeps the name, sends it and waits for the processor's own answer; the answer
    // publishes PresetNamesChanged and a PresetSaved message. False when offline.
    bool StorePreset(PresetList list, int index, std::string_view name);

    // --- Whole sets -------------------------------------------------------------------
    // Reads, checks and applies a file to the device mirror, then writes the set to
    // the processor (parameters: modules 0..28, EQ file: 22..24). A file that fails any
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

    // The lifecycle itself, for the transport layer that drives it and for tests.
    LinkLifecycle& Lifecycle();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace dq5
