#pragma once
// The link lifecycle: the search over HID, serial ports and TCP, the bulk
// transfers (full read, full write, modules 22 to 24), the completion steps and
// the unlink. Plain C++ driven by the tick functions; TForm3 connects it to Qt
// timers and transports, tests call the ticks directly.

#include "sonavel/link/link_state.h"
#include "sonavel/link/link_ui.h"
#include "sonavel/link/qt/link_window.h"
#include "sonavel/link/receive_parser.h"
#include "sonavel/link/send_path.h"
#include "sonavel/link/sender.h"
#include "sonavel/model/parameter_store.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dq5 {

inline constexpr int Timer1Interval = 1000;
inline constexpr int Timer2DesignInterval = 100;
inline constexpr int Timer2Interval = 50;
inline constexpr int Timer2TcpInterval = 160;
inline constexpr int HoldTimerInterval = 20;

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

class LinkLifecycle : public LinkUi {
public:
    LinkLifecycle(ParameterStore& store, LinkWindow& window, LinkStatus& status,
                  LinkDriver& driver);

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

    // LinkUi: window effects of the send path and the parser.
    void LinkLabelWindow(std::string_view uCStr, std::string_view uEnStr) override;
    void ShowMessage(std::string_view text) override { window_.ShowMessage(text); }
    void ApplyPitchValue(int value) override { window_.ApplyPitchValue(value); }
    void ShowNewVersionNotice() override { window_.ShowNewVersionNotice(); }
    void DeviceIDLabel(std::string_view text) override;

    FrameSender& Sender() { return sender_; }
    SendPath& Send() { return sendPath_; }
    ReceiveParser& Parser() { return parser_; }
    LinkFlags& Flags() { return flags_; }
    ParameterStore& Store() { return store_; }
    CommType Comm() const { return sender_.commType; }
    bool Online() const { return flags_.LinkState == LinkOnline; }
    int Progress() const;
    const std::string& DeviceNumber() const { return deviceNumber_; }

    // Called after every completion step (dq5ctl waits on these).
    std::function<void(int uMode)> OnCheck;

    // Search state.
    int SearchCount = 0;
    int PortIndex = 0;
    bool HidFound = false;
    bool NoHidSeen = false;
    int SelectedHid = -1;
    std::vector<HidDeviceInfo> DevList; // DevListBox
    // ComComboBox1: serial ports and the selected entry (-1 none).
    std::vector<std::string> ComPorts;
    int ComIndex = -1;
    std::string TcpHost = "192.168.1.100";
    std::string TcpPort = "8899";
    // Keeps the search on one transport (command-line --hid/--serial/--tcp):
    // leaving it gives up instead.
    std::optional<CommType> SearchOnly;

    // Transfer state.
    int StepPos = 0;
    int StepCount = FullReadSteps;
    int StepSub = 0;
    bool TransferWrite = false;
    int StepTicks = 0;

private:
    void SendStep();
    void ResendLast();
    void StartTransfer(int first, int count, bool write);
    void TransferTimers();
    void SetHold(bool on);
    void UpdateStatus();
    void SetComLabel(std::string text);
    bool LeaveSearch(CommType next);

    ParameterStore& store_;
    LinkWindow& window_;
    LinkStatus& status_;
    LinkDriver& driver_;
    FrameSender sender_;
    LinkFlags flags_;
    SendPath sendPath_;
    ReceiveParser parser_;

    std::string labelCn_ = "设备未连接";
    std::string labelEn_ = "Off Line";
    std::string comLabel_ = "COM1";
    std::string deviceNumber_;
    int lastStep_ = 0; // the request sent last, for repeats
    int lastBlock_ = 0;
};

} // namespace dq5
