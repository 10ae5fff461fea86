#pragma once
// The link lifecycle: the search over HID, serial ports and TCP, the bulk
// transfers (full read, full write, modules 22 to 24), the completion steps and
// the unlink. Plain C++ driven by the tick functions; the communications form
// connects it to Qt timers and transports, tests call the ticks directly.

#include "sonavel/link/link_driver.h"
#include "sonavel/link/link_events.h"
#include "sonavel/link/link_settings.h"
#include "sonavel/link/link_state.h"
#include "sonavel/link/receive_parser.h"
#include "sonavel/link/send_path.h"
#include "sonavel/link/sender.h"
#include "sonavel/model/parameter_store.h"

#include <string>
#include <vector>

namespace dq5 {

inline constexpr int Timer1Interval = 1000;
inline constexpr int Timer2DesignInterval = 100;
inline constexpr int Timer2Interval = 50;
inline constexpr int Timer2TcpInterval = 160;
inline constexpr int HoldTimerInterval = 20;
// How long the leaving notice may take to leave before the program ends.
inline constexpr int LeaveFlushMs = 500;

inline constexpr int FullReadSteps = 41;
inline constexpr int FullWriteSteps = 29;
inline constexpr int HintFirstStep = 22;
inline constexpr int HintSteps = 25;
inline constexpr int HidBlockValues = 25;
inline constexpr int NoHidIndex = 255;

// Requests of module `module` over HID: one per 25 values, at least one.
int HidBlockCount(int module);

// The frame SendPacketStep sends, as data: used by tests and the benchmark.
struct StepRequest {
    bool None = true;
    bool Packet = false; // long packet (else a short frame)
    int Mode = 0;        // ReadMode or WriteMode
    ModuleAddr Addr = 0;
    int Value = 0;                  // short frame
    std::vector<std::uint8_t> Data; // long packet
};
StepRequest BuildStepRequest(int step, int block, bool write, bool hid, int presetIndex,
                             const ParameterStore& store);

class LinkLifecycle : public LinkEvents {
public:
    LinkLifecycle(ParameterStore& store, ProcessorData& data, LinkObserver& observer);
    LinkLifecycle(const LinkLifecycle&) = delete;
    LinkLifecycle& operator=(const LinkLifecycle&) = delete;

    // The timers and transports; an idle driver until one is attached.
    void SetDriver(LinkDriver& driver) { driver_ = &driver; }
    void DetachDriver() { driver_ = &idle_; }

    // Link button (true) and unlink button (false); also the menu items.
    void LinkBtnClick(bool link);
    void TcpBtnClick();
    void Timer1Timer();
    void Timer2Timer();
    // Runs the send path's 20 ms tick and keeps the driver's timer in step.
    void HoldTimerTimer();
    void SendPacketStep(int NTotalstep, int mode);
    void DisCheckWindow(int uMode) override;

    // HID controller: the vendor's devices after a change (and once at start).
    void HidCtlDeviceChange(const std::vector<HidDeviceInfo>& devices);
    void HIDDeviceStaus(int Nindex);

    // The close button of the main window: leaving notice when online.
    void LeaveOnClose();

    // Reads only the given steps (module numbers 0..29 or system steps 30..41),
    // then goes online again; only when online. Tools use it for a few modules.
    bool ReadSteps(const std::vector<int>& steps);

    // LinkEvents: what the send path and the parser report.
    void LinkLabelWindow(LinkText text) override;
    void Message(MessageId id) override { observer_.Message(id); }
    void ApplyPitchValue(int value) override { observer_.PitchChanged(value); }
    void ShowNewVersionNotice() override;
    void DeviceIDLabel(std::string_view text) override;
    void SystemTextReceived(int slot) override { observer_.SystemTextReceived(slot); }
    void Answered() override;

    FrameSender& Sender() { return sender_; }
    SendPath& Send() { return sendPath_; }
    ReceiveParser& Parser() { return parser_; }
    const LinkFlags& Flags() const { return flags_; }
    ParameterStore& Store() { return store_; }
    CommType Comm() const { return sender_.commType; }
    bool Online() const { return flags_.LinkState == LinkOnline; }
    int Progress() const;
    const LinkView& View() const { return view_; }
    // The processor answered something since the link started.
    bool DeviceAnswered() const { return flags_.DeviceAnswered; }
    // Only send path internals may change the flags; tests reach them here.
    LinkFlags& FlagsForTest() { return flags_; }
    // Waits for the answer to a frame the caller sends next (a stored preset):
    // an answer that was already there must not count.
    void ExpectAnswer() { flags_.AckReady = false; }
    // Marks the preset store step pending (LinkState 0, PendingMode 3 or 23).
    void ArmPresetStore(int uMode);

    // Where the search may go; the selected serial entry starts from the
    // settings' index at every link.
    void Configure(const LinkSettings& settings);
    const LinkSettings& Settings() const { return settings_; }

    // Search state, read-only: only the ticks and device changes move it.
    int SearchCount() const { return searchCount_; }
    int PortIndex() const { return portIndex_; }
    bool HidFound() const { return hidFound_; }
    bool NoHidSeen() const { return noHidSeen_; }
    int SelectedHid() const { return selectedHid_; }
    const std::vector<HidDeviceInfo>& DevList() const { return devList_; } // DevListBox
    // ComComboBox1: serial ports and the selected entry (-1 none).
    const std::vector<std::string>& ComPorts() const { return settings_.SerialPorts; }
    int ComIndex() const { return comIndex_; }

    // Transfer state, read-only.
    int StepPos() const { return stepPos_; }
    int StepCount() const { return stepCount_; }
    int StepSub() const { return stepSub_; }
    bool TransferWrite() const { return transferWrite_; }
    int StepTicks() const { return stepTicks_; }

private:
    void SendStep();
    void ResendLast();
    void StartTransfer(int first, int count, bool write);
    void StartPlan(const std::vector<int>& steps);
    void TransferTimers();
    void SetHold(bool on);
    void UpdateStatus();
    void ShowStatus(bool shown);
    void SetComLabel(TransportLabel label);
    bool LeaveSearch(CommType next);
    void Publish();
    void ReportLostChanges();

    ParameterStore& store_;
    LinkObserver& observer_;
    IdleLinkDriver idle_;
    LinkDriver* driver_ = &idle_;
    FrameSender sender_;
    LinkFlags flags_;
    SendPath sendPath_;
    ReceiveParser parser_;

    // The processor's network address in its own network is a setting of the
    // editor; nothing is reached before it is set.
    LinkSettings settings_;

    int searchCount_ = 0;
    int portIndex_ = 0;
    bool hidFound_ = false;
    bool noHidSeen_ = false;
    int selectedHid_ = -1;
    std::vector<HidDeviceInfo> devList_;
    int comIndex_ = -1;

    int stepPos_ = 0;
    int stepCount_ = FullReadSteps;
    int stepSub_ = 0;
    bool transferWrite_ = false;
    int stepTicks_ = 0;

    LinkView view_;
    LinkView published_;
    bool everPublished_ = false;
    int lastStep_ = 0; // the request sent last, for repeats
    int lastBlock_ = 0;
    bool searching_ = false;
    int transferFirst_ = 0;
    std::vector<int> plan_; // steps of a planned read, empty otherwise
    std::size_t planIndex_ = 0;
};

} // namespace dq5
