#pragma once
// LinkLifecycle: search, bulk transfers, completion steps and unlink, driven by tick calls.

#include "sonavel/link/link_driver.h"
#include "sonavel/link/link_events.h"
#include "sonavel/link/link_input.h"
#include "sonavel/link/link_settings.h"
#include "sonavel/link/link_state.h"
#include "sonavel/link/receive_parser.h"
#include "sonavel/link/send_path.h"
#include "sonavel/link/sender.h"
#include "sonavel/link/transfer_plan.h"
#include "sonavel/model/parameter_store.h"

#include <string>
#include <vector>

namespace dq5 {

// How long the leaving notice may take to leave before the program ends.
inline constexpr int LeaveFlushMs = 500;

inline constexpr int NoHidIndex = 255;

// Plain C++: the communications form connects it to Qt timers and transports
// through LinkInput, tests call the ticks directly. Its parts live in
// link_search.cpp, transfer_steps.cpp and completion_steps.cpp.
class LinkLifecycle : public LinkEvents, public LinkInput {
public:
    LinkLifecycle(ParameterStore& store, ProcessorData& data, LinkObserver& observer);
    LinkLifecycle(const LinkLifecycle&) = delete;
    LinkLifecycle& operator=(const LinkLifecycle&) = delete;

    // LinkInput: what the communications form (or a test) hands in.
    void SetDriver(LinkDriver& driver) override { driver_ = &driver; }
    void DetachDriver() override { driver_ = &idle_; }
    void SetTransport(CommType type, Transport* transport) override {
        sender_.SetTransport(type, transport);
    }
    void SetHistory(HistorySink* history) override { sender_.SetHistory(history); }
    void ComPortRxChar(std::span<const std::uint8_t> bytes) override {
        parser_.ComPortRxChar(bytes);
    }
    void ClientSocket1Read(std::span<const std::uint8_t> chunk) override {
        parser_.ClientSocket1Read(chunk);
    }
    void HidCtlDeviceData(std::span<const std::uint8_t> report) override {
        parser_.HidCtlDeviceData(report);
    }
    void HidCtlDeviceDataError(std::string_view message, std::uint32_t code) override {
        parser_.HidCtlDeviceDataError(message, code);
    }

    // Link button (true) and unlink button (false); also the menu items.
    void LinkBtnClick(bool link);
    void TcpBtnClick();
    void Timer1Timer() override;
    void Timer2Timer() override;
    // Runs the send path's 20 ms tick and keeps the driver's timer in step.
    void HoldTimerTimer() override;
    void SendPacketStep(int NTotalstep, int mode);
    void DisCheckWindow(CheckMode uMode) override;

    // HID controller: the vendor's devices after a change (and once at start).
    void HidCtlDeviceChange(const std::vector<HidDeviceInfo>& devices) override;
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
    void UnitParsed(const ReplyUnit& unit) override;
    void InputDone() override;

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
    void ArmPresetStore(CheckMode uMode);

    // Where the search may go; the selected serial entry starts from the
    // settings' index at every link.
    void Configure(const LinkSettings& settings);
    const LinkSettings& Settings() const { return settings_; }
    // The next transfer's pace; the search and a running transfer are left alone.
    void SetFastTransfer(bool on) { settings_.FastTransfer = on; }

    // Search state, read-only: only the ticks and device changes move it.
    int SearchCount() const { return searchCount_; }
    int PortIndex() const { return portIndex_; }
    bool HidFound() const { return hidFound_; }
    bool NoHidSeen() const { return noHidSeen_; }
    int SelectedHid() const { return selectedHid_; }
    // DevListBox.
    const std::vector<HidDeviceInfo>& DevList() const override { return devList_; }
    // ComComboBox1: serial ports and the selected entry (-1 none).
    const std::vector<std::string>& ComPorts() const { return settings_.SerialPorts; }
    int ComIndex() const { return comIndex_; }

    // Transfer state, read-only.
    int StepPos() const { return stepPos_; }
    int StepCount() const { return stepCount_; }
    int StepSub() const { return stepSub_; }
    bool TransferWrite() const { return transferWrite_; }
    int StepTicks() const { return stepTicks_; }
    // The running transfer sends each request on the answer to the one before
    // (the fast transfer setting, until a reply is lost or damaged).
    bool FastPace() const { return fast_; }

private:
    void SendStep();
    void ResendLast();
    void StartTransfer(int first, int count, bool write);
    void StartPlan(const std::vector<int>& steps);
    void StepAnswered();
    void StopSteps();
    void BackToStepPace();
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
    bool fast_ = false;    // this transfer goes on at the answers' pace
    bool fastDue_ = false; // the awaited answer came in the input being handled
    StepRequest awaited_;  // the transfer request sent last
};

} // namespace dq5
