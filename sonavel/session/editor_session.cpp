// The editor session: store, link and processor data behind typed commands and notifications.
#include "sonavel/session/editor_session.h"

#include "sonavel/files/param_files.h"
#include "sonavel/link/link_lifecycle.h"
#include "sonavel/model/binding.h"
#include "sonavel/model/store_edits.h"

#include <algorithm>
#include <cstring>

namespace dq5 {

namespace {

// Puts a parameter store, the current selection, processor data and a link lifecycle behind one
// session object for the user interface. The hidden Impl is itself the LinkObserver the lifecycle
// reports to, and it turns link events into SessionObserver calls. Edits go to the store or
// through the lifecycle's sender, and observers then hear a ValuesChange spanning the addresses
// touched. File loads parse into the store, report the loaded module range and ask the link to
// write that kind; saves encode the device mirror. The unlock stage moves from 0 to 1 on a
// finished transfer, from 1 to 2 through RunUnlockStep, and back to 0 when a search starts.
constexpr int SystemModule = 30;
constexpr int PanelPasswordLength = 4;
constexpr int SysPasswordLength = 6;
// Batches whose addresses all lie in modules 22..24 are written as the Eq kind, and Eq file loads
// report this range.
constexpr int HintFirstModule = 22;
constexpr int HintLastModule = 24;

} // namespace

struct EditorSession::Impl : LinkObserver {
    // The lifecycle gets references to store and data, which are declared before it and so are
    // already constructed; reordering the members would hand it unbuilt objects.
    Impl() : lifecycle(store, data, *this) {}

    ParameterStore store;
    Selection sel;
    ProcessorData data;
    LinkLifecycle lifecycle;
    LinkSettings settings;
    std::vector<SessionObserver*> observers;
    // 0 until a transfer finishes, 1 after that, 2 once RunUnlockStep has run; SearchStarted sets
    // it back to 0.
    int unlockStage = 0;
    bool lockedSeen = false;

    template <class F> void Each(F f) {
        // A copy: an observer may remove itself while being told.
        const auto list = observers;
        for (SessionObserver* o : list) {
            f(*o);
        }
    }

    void Tell(MessageId id, MessageOwner owner = MessageOwner::MainWindow,
              std::vector<std::string> args = {}, int line = -1) {
        const SessionMessage m{id, owner, std::move(args), line};
        Each([&](SessionObserver& o) { o.ShowMessage(m); });
    }

    void Changed(ModuleAddr first, ModuleAddr last, ChangeCause cause, bool read = false) {
        const ValuesChange c{first, last, cause, read};
        Each([&](SessionObserver& o) { o.ValuesChanged(c); });
    }

    // LinkObserver.
    void LinkChanged(const LinkView& v) override {
        Each([&](SessionObserver& o) { o.LinkChanged(v); });
    }
    void SearchStarted() override { unlockStage = 0; }
    void SceneReported(int scene) override { sel.Scene = scene; }
    // Only a transfer finishing at stage 0 moves it to 1; stages 1 and 2 are kept.
    void TransferFinished(int firstModule, int lastModule, bool write) override {
        if (unlockStage == 0) {
            unlockStage = 1;
        }
        // The range covers every slot of the transferred modules; `read` is true for reads from
        // the device and false for writes.
        Changed(MakeAddr(firstModule, 0), MakeAddr(lastModule, SlotRoom - 1),
                ChangeCause::TransferDone, !write);
    }
    void PresetStored(CheckMode uMode) override {
        // Any mode other than SavedA counts as list B.
        const PresetList list = uMode == CheckMode::SavedA ? PresetList::A : PresetList::B;
        Each([&](SessionObserver& o) { o.PresetNamesChanged(list); });
    }
    void StepDone(CheckMode uMode) override {
        if (uMode == CheckMode::SavedA || uMode == CheckMode::SavedB) {
            // Saves to list A are reported to the save panel, and saves to list B to the main
            // window.
            Tell(MessageId::PresetSaved,
                 uMode == CheckMode::SavedA ? MessageOwner::SavePanel : MessageOwner::MainWindow);
        } else if (uMode == CheckMode::PasswordChanged) {
            Tell(MessageId::PasswordChanged, MessageOwner::SystemPanel);
        }
    }
    void Message(MessageId id) override { Tell(id); }
    void ChangesNotSent(int count) override {
        Tell(MessageId::ChangesNotSent, MessageOwner::MainWindow, {std::to_string(count)});
    }
    void PitchChanged(int) override {
        // Observers are pointed at module 0, slot 3, and re-read it from the store; the reported
        // value itself is not used.
        const ModuleAddr pitch = MakeAddr(0, 3);
        Changed(pitch, pitch, ChangeCause::ProcessorValue);
    }
    void WrongModel() override {
        Each([](SessionObserver& o) { o.NewVersionNotice(); });
    }
    void DeviceNumberChanged(const std::string& text) override {
        Each([&](SessionObserver& o) { o.DeviceNumberChanged(text); });
    }
    void SystemTextReceived(int slot) override {
        // System text slots 0 and 32 carry the preset names of lists A and B; any other slot
        // raises no notice.
        if (slot == 0 || slot == 32) {
            const PresetList list = slot == 0 ? PresetList::A : PresetList::B;
            Each([&](SessionObserver& o) { o.PresetNamesChanged(list); });
        }
    }

    void ApplySettings() { lifecycle.Configure(settings); }
};

EditorSession::EditorSession() : impl_(std::make_unique<Impl>()) {}
EditorSession::~EditorSession() = default;

void EditorSession::AttachDriver(LinkDriver& driver) {
    impl_->lifecycle.SetDriver(driver);
}

void EditorSession::AddObserver(SessionObserver& observer) {
    auto& v = impl_->observers;
    // Adding the same observer twice keeps one entry, so each notification reaches it once.
    if (std::find(v.begin(), v.end(), &observer) == v.end()) {
        v.push_back(&observer);
    }
}

void EditorSession::RemoveObserver(SessionObserver& observer) {
    auto& v = impl_->observers;
    // Removing an observer that was never added does nothing; one removed during a notification
    // still gets that notification, because Each walks a copy.
    v.erase(std::remove(v.begin(), v.end(), &observer), v.end());
}

const ParameterStore& EditorSession::Store() const {
    return impl_->store;
}

ParameterStore& EditorSession::WritableStore() {
    return impl_->store;
}

const Selection& EditorSession::Sel() const {
    return impl_->sel;
}

void EditorSession::SetSelection(const Selection& sel) {
    impl_->sel = sel;
}

void EditorSession::SendDatatoMCU(ModuleAddr editorAddr, HighLowData value) {
    impl_->lifecycle.Send().SendDatatoMCU(impl_->sel, editorAddr, value);
}

void EditorSession::SendEQDatatoMCU(ModuleAddr editorAddr, HighLowData value) {
    impl_->lifecycle.Send().SendEQDatatoMCU(impl_->sel, editorAddr, value);
}

void EditorSession::KeepEditorValue(ModuleAddr editorAddr, HighLowData value) {
    impl_->store.StoreValue(impl_->sel, editorAddr, value);
}

void EditorSession::SetEditorValue(ModuleAddr editorAddr, HighLowData value) {
    impl_->store.SetUiValue(editorAddr, value);
}

void EditorSession::PullFromDevice() {
    impl_->store.PullFromDevice(impl_->sel);
}

void EditorSession::BindControls(BindingTables& tables) {
    tables.BindControls(impl_->store);
}

void EditorSession::ResetEq(int module) {
    // Only a single-module reset gives a command, and writing 1 there asks the processor for its
    // own reset; a reset of every channel (100) changes the store only.
    if (const std::optional<ModuleAddr> cmd = ResetEqStores(impl_->store, impl_->sel, module)) {
        SendEQDatatoMCU(*cmd, 1);
    }
}

void EditorSession::CopyChannel(int module, int currentNavTag) {
    // Only the device mirror changes; nothing is sent and no observer is told.
    CopyChannelStores(impl_->store, module, currentNavTag);
}

void EditorSession::WriteDeviceValue(ModuleAddr deviceAddr, HighLowData value) {
    impl_->lifecycle.Send().SendDeviceValue(deviceAddr, value);
    impl_->Changed(deviceAddr, deviceAddr, ChangeCause::Written);
}

void EditorSession::WriteDeviceValues(const std::vector<DeviceValue>& values) {
    if (values.empty()) {
        return;
    }
    LinkLifecycle& l = impl_->lifecycle;
    // `lo` and `hi` are the entries with the lowest and highest address; they give the notified
    // range and the Eq-range test.
    const auto [lo, hi] = std::minmax_element(
        values.begin(), values.end(),
        [](const DeviceValue& a, const DeviceValue& b) { return a.Addr < b.Addr; });
    // For example, with 10 entries queued and 30 values, all 30 are queued one by one only if 40
    // fits within ComfortableQueue.
    if (l.Send().Queue().Size() + static_cast<int>(values.size()) <= ComfortableQueue) {
        for (const DeviceValue& v : values) {
            l.Send().SendDeviceValue(v.Addr, v.Value);
        }
    } else {
        // More than the queue holds without overwriting its newest entries: the
        // mirror takes them and the link writes the whole set.
        for (const DeviceValue& v : values) {
            impl_->store.SetDeviceValue(v.Addr, v.Value);
        }
        const bool hintOnly =
            ModuleOf(lo->Addr) >= HintFirstModule && ModuleOf(hi->Addr) <= HintLastModule;
        // Offline, the mirror keeps the values and nothing is written, but observers are still
        // told.
        if (l.Online()) {
            WriteAll(hintOnly ? FileKind::Eq : FileKind::Param);
        }
    }
    impl_->Changed(lo->Addr, hi->Addr, ChangeCause::Written);
}

bool EditorSession::Idle() const {
    const LinkLifecycle& l = impl_->lifecycle;
    const LinkFlags& f = l.Flags();
    // Idle needs all four: online, an acknowledgement ready, no pending check mode and an empty
    // send queue.
    return f.LinkState == LinkOnline && f.AckReady && f.PendingMode == CheckMode::None &&
           impl_->lifecycle.Send().Queue().Empty();
}

void EditorSession::SetLinkSettings(const LinkSettings& settings) {
    impl_->settings = settings;
    impl_->ApplySettings();
}

void EditorSession::SetFastTransfer(bool on) {
    // Only FastTransfer changes; the other settings are not re-applied to the lifecycle.
    impl_->settings.FastTransfer = on;
    impl_->lifecycle.SetFastTransfer(on);
}

const LinkSettings& EditorSession::Settings() const {
    return impl_->settings;
}

void EditorSession::Link() {
    // Settings are applied before the click so that the search uses the current ones.
    impl_->ApplySettings();
    impl_->lifecycle.LinkBtnClick(true);
    if (impl_->settings.ReadAtOnce) {
        // Tools do not wait a second for the first search tick.
        SearchNow();
    }
}

void EditorSession::Unlink() {
    impl_->lifecycle.LinkBtnClick(false);
}

void EditorSession::LeaveOnClose() {
    impl_->lifecycle.LeaveOnClose();
}

const LinkView& EditorSession::View() const {
    return impl_->lifecycle.View();
}

bool EditorSession::Online() const {
    return impl_->lifecycle.Online();
}

void EditorSession::SearchNow() {
    impl_->lifecycle.Timer1Timer();
}

bool EditorSession::HidFound() const {
    return impl_->lifecycle.HidFound();
}

const PresetNames& EditorSession::Names(PresetList list) const {
    return list == PresetList::A ? impl_->data.PresetNamesA : impl_->data.PresetNamesB;
}

void EditorSession::RecallPreset(PresetList list, int index) {
    // Out-of-range indices are dropped silently; a valid index is itself the value sent to the
    // recall address.
    if (index < 0 || index >= PresetSlots) {
        return;
    }
    SendDatatoMCU(list == PresetList::A ? PresetRecallA : PresetRecallB, index);
}

bool EditorSession::StorePreset(PresetList list, int index, std::string_view name) {
    LinkLifecycle& l = impl_->lifecycle;
    if (!l.Online() || index < 0 || index >= PresetSlots) {
        return false;
    }
    auto& names = list == PresetList::A ? impl_->data.PresetNamesA : impl_->data.PresetNamesB;
    // The local copy is cut to PresetNameLength, while the frame below carries the whole name.
    names[static_cast<std::size_t>(index)] = std::string(name.substr(0, PresetNameLength));
    std::string text;
    // Frame layout: one byte holding the index, a zero byte, then the name; index 3 with "Live"
    // gives 03 00 'L' 'i' 'v' 'e'.
    text += static_cast<char>(index);
    text += '\0';
    text += name;
    // The answer that completes the store is the one to this frame, not one
    // that was already in (the last status poll's).
    l.ExpectAnswer();
    l.Sender().SendStrData(list == PresetList::A ? PresetSaveNameA : PresetSaveNameB,
                           std::string_view(text));
    // SavedA or SavedB here names the list the store belongs to, and it comes back through
    // PresetStored and StepDone.
    l.ArmPresetStore(list == PresetList::A ? CheckMode::SavedA : CheckMode::SavedB);
    return true;
}

namespace {

MessageId FileMessageId(FileError e) {
    switch (e) {
    case FileError::NotFound:
    case FileError::BadName:
    case FileError::IsDirectory:
        return MessageId::FileNotFound;
    case FileError::FormatError:
    case FileError::ValueRange:
        return MessageId::FileFormatError;
    case FileError::Corrupted:
    case FileError::BadChecksum:
        return MessageId::FileCorrupted;
    case FileError::WriteFailed:
        return MessageId::FileSaveFailed;
    case FileError::Unreadable:
    // Unreadable, None and any value outside the cases all give FileUnreadable.
    case FileError::None:
        break;
    }
    return MessageId::FileUnreadable;
}

// Path first, then the reason when the system gave one.
std::vector<std::string> FileArgs(const std::filesystem::path& path, const FileResult& r) {
    std::vector<std::string> args{path.string()};
    // A directory gets a fixed reason, which takes precedence over any system error code.
    if (r.Error == FileError::IsDirectory) {
        args.emplace_back("is a directory");
    } else if (r.SystemError != 0) {
        args.emplace_back(std::strerror(r.SystemError));
    }
    return args;
}

} // namespace

FileResult EditorSession::LoadFile(FileKind kind, const std::filesystem::path& path,
                                   LineBuffer& buffer) {
    std::string bytes;
    FileResult r = ReadParamFileBytes(path, bytes);
    // Bytes are parsed only after the read succeeds. Either failure records the path, tells the
    // save panel with the result's line, and skips both the notification and the write.
    if (r.Ok()) {
        r = LoadFileBytes(kind, bytes, buffer, impl_->store);
    }
    if (!r.Ok()) {
        r.Path = path;
        impl_->Tell(FileMessageId(r.Error), MessageOwner::SavePanel, FileArgs(path, r), r.Line);
        return r;
    }
    // Param loads cover modules 0..21 and Eq loads modules 22..24, each over all SlotRoom slots.
    impl_->Changed(MakeAddr(kind == FileKind::Param ? 0 : 22, 0),
                   MakeAddr(kind == FileKind::Param ? 21 : 24, SlotRoom - 1), ChangeCause::Loaded);
    // The loaded values are then written in full: Param as WriteAll, Eq as WriteHint.
    WriteAll(kind);
    return r;
}

FileResult EditorSession::SaveFile(FileKind kind, const std::filesystem::path& path,
                                   LineBuffer& buffer) {
    const std::string bytes = EncodeParamFile(kind, impl_->store.DeviceMirror(), buffer);
    FileResult r = WriteParamFileBytes(path, bytes);
    // Unlike a failed load, a failed save passes no line number.
    if (!r.Ok()) {
        r.Path = path;
        impl_->Tell(MessageId::FileSaveFailed, MessageOwner::SavePanel, FileArgs(path, r));
    }
    return r;
}

void EditorSession::WriteAll(FileKind kind) {
    impl_->lifecycle.DisCheckWindow(kind == FileKind::Param ? CheckMode::WriteAll
                                                            : CheckMode::WriteHint);
}

void EditorSession::ReadAll() {
    // Reading starts only while online; nothing is told when offline.
    if (impl_->lifecycle.Online()) {
        impl_->lifecycle.DisCheckWindow(CheckMode::RecallA);
    }
}

bool EditorSession::ReadSteps(const std::vector<int>& steps) {
    return impl_->lifecycle.ReadSteps(steps);
}

const ProcessorData& EditorSession::Data() const {
    return impl_->data;
}

const std::string& EditorSession::DeviceNumber() const {
    return impl_->data.DeviceNumber;
}

const std::string& EditorSession::PanelPassword() const {
    return impl_->data.PanelPassword;
}

const std::string& EditorSession::SysPassword() const {
    return impl_->data.SysPassword;
}

void EditorSession::ChangePanelPassword(std::string_view text) {
    // Any length other than four is ignored without a message. A valid password goes to module 30,
    // slot 5, and while online a PasswordChanged check follows, whose step end tells the system
    // panel.
    if (text.size() != PanelPasswordLength) {
        return;
    }
    impl_->data.PanelPassword = std::string(text);
    impl_->lifecycle.Sender().SendStrData(MakeAddr(SystemModule, 5), text);
    if (impl_->lifecycle.Online()) {
        impl_->lifecycle.DisCheckWindow(CheckMode::PasswordChanged);
    }
}

void EditorSession::ChangeSysPassword(std::string_view text) {
    // Only six-character text is taken, and it is sent to slot 7; no check mode is armed, so no
    // confirmation message follows.
    if (text.size() != SysPasswordLength) {
        return;
    }
    impl_->data.SysPassword = std::string(text);
    impl_->lifecycle.Sender().SendStrData(MakeAddr(SystemModule, 7), text);
}

bool EditorSession::DeviceAnswered() const {
    return impl_->lifecycle.DeviceAnswered();
}

int EditorSession::UnlockStage() const {
    return impl_->unlockStage;
}

void EditorSession::RunUnlockStep() {
    // Only stage 1 advances, so calls before a transfer or repeated calls tell no one.
    if (impl_->unlockStage == 1) {
        impl_->unlockStage = 2;
        impl_->Each([](SessionObserver& o) { o.UnlockStep(); });
    }
}

void EditorSession::GiveUp() {
    impl_->lifecycle.DisCheckWindow(CheckMode::GiveUp);
}

// The lifecycle itself serves as the input interface.
LinkInput& EditorSession::Input() {
    return impl_->lifecycle;
}

LinkLifecycle& EditorSession::Lifecycle() {
    return impl_->lifecycle;
}

} // namespace dq5
