#pragma once
// What the link lifecycle does to the windows and asks of the platform. The
// editor's main window and status window implement the first two; dq5ctl has
// small versions of its own. TForm3 implements the driver with Qt.

#include "platform/hid_devices.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dq5 {

inline constexpr std::uint32_t ColourSilver = 0xC0C0C0;
inline constexpr std::uint32_t ColourLime = 0x00FF00;

// Which window owns a message box.
enum class BoxOwner : std::uint8_t { MainWindow, DeviceModeDialog, SystemPanel };

class LinkWindow {
public:
    virtual ~LinkWindow() = default;
    // LinkLabel: with Chinese the label shows uCStr and its hint uEnStr, with English the reverse.
    virtual void LinkLabelWindow(std::string_view uCStr, std::string_view uEnStr) = 0;
    virtual void SetLinkLabelColour(std::uint32_t rgb) = 0;
    // The link button's look: linked ("断开"/"Unlink") or unlinked ("联机"/"link").
    virtual void LinkButtonLinked(bool linked) = 0;
    virtual void ShowPcLink(bool shown) = 0; // Image_PCLink
    virtual void HideSysLogo() = 0;          // SysLogoLabel and SysLogoEdit
    // Access lock: UnlockStage 0 at a search start, 1 after the first full read (from 0 only).
    virtual void ClearUnlockStage() = 0;
    virtual void MarkFirstReadDone() = 0;
    virtual void RefreshPage(int page) = 0;
    // CurrentPage := SelectPage(CurrentNavTag); returns it.
    virtual int SelectPage() = 0;
    // Preset boxes rebuilt from a name list, keeping their selection.
    virtual void RebuildDeviceModeBox(const std::array<std::string, 16>& namesA) = 0;
    virtual void RebuildHintBoxes(const std::array<std::string, 16>& namesB) = 0;
    // Information box in the interface language; closes itself after autoCloseMs when > 0.
    virtual void InfoBox(BoxOwner owner, std::string_view cnText, std::string_view cnCaption,
                         std::string_view enText, std::string_view enCaption, int autoCloseMs) = 0;
    virtual void ShowMainWindow() = 0;
    // Plain message box (receive parser).
    virtual void ShowMessage(std::string_view text) = 0;
    virtual void ApplyPitchValue(int value) = 0;
    virtual void ShowNewVersionNotice() = 0;
    virtual void DeviceIDLabel(std::string_view text) = 0;
};

// A window that shows nothing: the base for tools and tests that care about
// only a few of the effects.
class QuietLinkWindow : public LinkWindow {
public:
    void LinkLabelWindow(std::string_view, std::string_view) override {}
    void SetLinkLabelColour(std::uint32_t) override {}
    void LinkButtonLinked(bool) override {}
    void ShowPcLink(bool) override {}
    void HideSysLogo() override {}
    void ClearUnlockStage() override {}
    void MarkFirstReadDone() override {}
    void RefreshPage(int) override {}
    int SelectPage() override { return 0; }
    void RebuildDeviceModeBox(const std::array<std::string, 16>&) override {}
    void RebuildHintBoxes(const std::array<std::string, 16>&) override {}
    void InfoBox(BoxOwner, std::string_view, std::string_view, std::string_view, std::string_view,
                 int) override {}
    void ShowMainWindow() override {}
    void ShowMessage(std::string_view) override {}
    void ApplyPitchValue(int) override {}
    void ShowNewVersionNotice() override {}
    void DeviceIDLabel(std::string_view) override {}
};

// The status window TForm2 ("设备状态").
class LinkStatus {
public:
    virtual ~LinkStatus() = default;
    // A copy of the main window's link label (both languages), the transport
    // being tried and the progress in percent.
    virtual void Update(std::string_view cnText, std::string_view enText, std::string_view comLabel,
                        int percent) = 0;
    virtual void ShowStatus() = 0;
    virtual void HideStatus() = 0;
};

// Timers and transports as the lifecycle drives them.
class LinkDriver {
public:
    virtual ~LinkDriver() = default;
    virtual void SetTimer1(bool on) = 0;
    virtual void SetTimer2(bool on) = 0;
    virtual void SetTimer2Interval(int ms) = 0;
    virtual void SetHoldTimer(bool on) = 0;
    // Makes `dev` the current HID device (reopening it); false when it cannot be opened.
    virtual bool OpenHid(const HidDeviceInfo& dev) = 0;
    // Closes any open port, opens `name`; false on failure.
    virtual bool OpenSerial(const std::string& name) = 0;
    virtual void CloseSerial() = 0;
    // (Re)connects the TCP client to `host`:`port` without waiting.
    virtual void ConnectTcp(const std::string& host, std::uint16_t port) = 0;
    virtual void CloseTcp() = 0;
};

} // namespace dq5
