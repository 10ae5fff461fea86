/*
 * Builds each link request from a step number and runs the link lifecycle on three ticks.
 * BuildStepRequest turns a step and a HID block into a frame description. SendPacketStep sends
 * that frame through the FrameSender, and Timer2Timer advances StepPos and StepSub according to
 * StepState in flags_, which the send path and parser share from construction. Timer1Timer
 * searches HID, then the serial ports in order, then TCP, sending identity requests until the
 * device answers. DisCheckWindow performs each completion step on the window, the timers and the
 * transports, then reports it through OnCheck.
 */
#include "sonavel/link/qt/lifecycle.h"

#include "sonavel/model/tables.h"

#include <algorithm>
#include <cmath>

namespace dq5 {

namespace {

constexpr ModuleAddr ModuleReadAddr = 7696;  // 30/16
constexpr ModuleAddr ModuleWriteAddr = 7695; // 30/15
constexpr ModuleAddr NamesAAddr = 7680;      // 30/0
constexpr ModuleAddr NamesBAddr = 7712;      // 30/32
// Steps 0 to 29 address modules, read or written whole. Steps 30 and 37 read preset names, one
// request per preset. The other listed steps up to 41 are single-address reads.
constexpr int LastModuleStep = 29;
constexpr int NamesAStep = 30;
constexpr int NamesBStep = 37;
constexpr int FinalCheckModule = 25;
constexpr int ReadSkipFrom = 25; // a read goes from module 25 straight to the names

// Single-address read steps 31..36 and 38..41.
ModuleAddr SystemReadAddr(int step) {
    // Steps without an address, 30, 37 and any step not listed, return -1, which BuildStepRequest
    // turns into no request.
    switch (step) {
    case 31:
        return 7681;
    case 32:
        return 7682;
    case 33:
        return 7683;
    case 34:
        return 7684;
    case 35:
        return 7685;
    case 36:
        return 7701;
    case 38:
        return 7713;
    case 39:
        return 7714;
    case 40:
        return 7700;
    case 41:
        return 7704;
    default:
        return -1;
    }
}

// A module number outside the table counts as zero slots.
int SlotsOf(int module) {
    return module >= 0 && module < ModuleCount ? SlotCount[static_cast<std::size_t>(module)] : 0;
}

} // namespace

// A module with 0 or 25 slots takes 1 block, one with 26 takes (25/25)+1 = 2, and one with 50 also
// takes 2.
int HidBlockCount(int module) {
    const int n = SlotsOf(module);
    return n == 0 ? 1 : (n - 1) / HidBlockValues + 1;
}

// A module read is a short frame whose value packs the module and its first slot. Step 3, block 1
// over HID gives s = 25 and a value of 3 + 256*25 = 6403. A module write is a packet made of the
// step, the first slot, and then one 16-bit value per slot, low byte first.
StepRequest BuildStepRequest(int step, int block, bool write, bool hid, int presetIndex,
                             const ParameterStore& store) {
    StepRequest r;
    if (step >= 0 && step <= LastModuleStep) {
        const int n = SlotsOf(step);
        const int s = hid ? HidBlockValues * block : 0;
        r.None = false;
        if (!write) {
            r.Mode = ReadMode;
            r.Addr = ModuleReadAddr;
            r.Value = step + 256 * s;
            return r;
        }
        // Over HID a block carries min(25, n - s + 1) values: the processor expects
        // the slot after the last one in the final block.
        const int count = hid ? std::min(HidBlockValues, n - s + 1) : n;
        r.Packet = true;
        r.Mode = WriteMode;
        r.Addr = ModuleWriteAddr;
        r.Data.push_back(static_cast<std::uint8_t>(step));
        r.Data.push_back(static_cast<std::uint8_t>(s));
        for (int i = 0; i < count; ++i) {
            const auto v = static_cast<std::uint32_t>(store.DeviceValue(MakeAddr(step, s + i)));
            r.Data.push_back(static_cast<std::uint8_t>(v & 0xFFu));
            r.Data.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
        }
        return r;
    }
    // Steps past the modules are read-only. A write there returns a request with None set, so
    // SendPacketStep sends nothing.
    if (write) {
        return r;
    }
    if (step == NamesAStep || step == NamesBStep) {
        r.None = false;
        r.Packet = true;
        r.Mode = ReadMode;
        r.Addr = step == NamesAStep ? NamesAAddr : NamesBAddr;
        // The preset index in the first byte selects which preset's name is read.
        r.Data = {static_cast<std::uint8_t>(presetIndex), 0};
        return r;
    }
    const ModuleAddr a = SystemReadAddr(step);
    if (a >= 0) {
        r.None = false;
        r.Packet = true;
        r.Mode = ReadMode;
        r.Addr = a;
    }
    return r;
}

LinkLifecycle::LinkLifecycle(ParameterStore& store, LinkWindow& window, LinkStatus& status,
                             LinkDriver& driver)
    : store_(store), window_(window), status_(status), driver_(driver),
      sendPath_(store, sender_, flags_, *this), parser_(store, sender_, flags_, *this) {}

// StepPos 20 of StepCount 41 gives round(48.78) = 49. A StepCount of zero or below reports 0.
int LinkLifecycle::Progress() const {
    if (StepCount <= 0) {
        return 0;
    }
    return std::clamp(static_cast<int>(std::lround(100.0 * StepPos / StepCount)), 0, 100);
}

// The pair is cached so that UpdateStatus can repeat it alongside later progress and port text.
void LinkLifecycle::LinkLabelWindow(std::string_view uCStr, std::string_view uEnStr) {
    labelCn_ = uCStr;
    labelEn_ = uEnStr;
    window_.LinkLabelWindow(uCStr, uEnStr);
}

void LinkLifecycle::DeviceIDLabel(std::string_view text) {
    deviceNumber_ = text;
    window_.DeviceIDLabel(text);
}

void LinkLifecycle::UpdateStatus() {
    status_.Update(labelCn_, labelEn_, comLabel_, Progress());
}

void LinkLifecycle::SetComLabel(std::string text) {
    comLabel_ = std::move(text);
    UpdateStatus();
}

void LinkLifecycle::SetHold(bool on) {
    flags_.HoldTimerOn = on;
    driver_.SetHoldTimer(on);
}

// A transfer runs on Timer2 alone, with the search and hold timers stopped.
void LinkLifecycle::TransferTimers() {
    driver_.SetTimer1(false);
    driver_.SetTimer2(true);
    SetHold(false);
}

// NTotalstep packs step*256 + block, so 769 means step 3, block 1. Mode 1 selects a write. A
// packet's bytes are copied into PacketBuf and then sent with their count.
void LinkLifecycle::SendPacketStep(int NTotalstep, int mode) {
    const int step = NTotalstep / 256;
    const int block = NTotalstep % 256;
    const StepRequest r = BuildStepRequest(
        step, block, mode == 1, sender_.commType == CommType::Hid, flags_.PresetIndex, store_);
    if (r.None) {
        return;
    }
    if (!r.Packet) {
        sender_.SendData(r.Mode, r.Addr, r.Value);
        return;
    }
    std::copy(r.Data.begin(), r.Data.end(), sender_.PacketBuf.begin());
    sender_.SendPacktData(r.Mode, r.Addr, static_cast<int>(r.Data.size()));
}

// The step and block are remembered for ResendLast. Over HID, a module step advances StepSub so
// the next tick sends the next block. State 3 with ticks reset starts the reply wait that Timer2
// times.
void LinkLifecycle::SendStep() {
    lastStep_ = StepPos;
    lastBlock_ = StepSub;
    SendPacketStep(StepPos * 256 + StepSub, TransferWrite ? 1 : 0);
    if (sender_.commType == CommType::Hid && StepPos <= LastModuleStep) {
        ++StepSub;
    }
    flags_.StepState = 3;
    StepTicks = 0;
}

// Once a write has passed its last step, a repeat sends the final-check read of module 25 instead
// of a write.
void LinkLifecycle::ResendLast() {
    const bool finalCheck = TransferWrite && lastStep_ >= StepCount;
    if (finalCheck) {
        SendPacketStep(FinalCheckModule * 256, 0);
    } else {
        SendPacketStep(lastStep_ * 256 + lastBlock_, TransferWrite ? 1 : 0);
    }
}

// Every transfer starts at block 0 and preset 0; the caller sends the first step itself.
void LinkLifecycle::StartTransfer(int first, int count, bool write) {
    TransferTimers();
    StepPos = first;
    StepCount = count;
    TransferWrite = write;
    StepSub = 0;
    flags_.PresetIndex = 0;
}

// The unlink stops all timers, sends the leaving notice, and resets StepCount to a full write. It
// calls OnCheck(0) itself, because no completion step runs here.
void LinkLifecycle::LinkBtnClick(bool link) {
    if (!link) {
        flags_.LinkState = 0;
        window_.LinkButtonLinked(false);
        driver_.SetTimer1(false);
        driver_.SetTimer2(false);
        SetHold(false);
        sendPath_.PCtoMCUAckSign(LeaveNotice);
        LinkLabelWindow("设备未连接", "Off Line");
        window_.ShowPcLink(false);
        window_.SetLinkLabelColour(ColourSilver);
        StepCount = FullWriteSteps;
        UpdateStatus();
        status_.HideStatus();
        if (OnCheck) {
            OnCheck(0);
        }
        return;
    }
    window_.HideSysLogo();
    flags_.DeviceAnswered = false;
    SearchCount = 0;
    window_.ClearUnlockStage();
    store_.RefreshGuard = false;
    parser_.ResetReaders();

    // The search starts on HID when the processor was found. Otherwise it starts on serial when
    // ComIndex names a listed port, beginning at the first port because SearchCount was just reset
    // to 0. Otherwise it starts on TCP.
    if (HidFound) {
        sender_.commType = CommType::Hid;
    } else if (ComIndex < 0 || ComIndex >= static_cast<int>(ComPorts.size())) {
        ComIndex = -1;
        sender_.commType = CommType::Tcp;
    } else {
        ComIndex = SearchCount;
        sender_.commType = CommType::Serial;
    }

    driver_.SetTimer1(true);
    window_.LinkButtonLinked(true);
    driver_.SetTimer2(false);
    SetHold(false);
    // Sends queued from an earlier link are discarded before the search begins.
    sendPath_.Queue().Discard();

    LinkLabelWindow("设备搜索...", "Search...");
    window_.ShowPcLink(false);
    window_.SetLinkLabelColour(ColourSilver);

    // Search progress is measured against a full read.
    StepPos = 0;
    StepCount = FullReadSteps;
    UpdateStatus();
    status_.ShowStatus();
}

// "8899" connects to port 8899. "99999" passes the digit check but exceeds 65535, so it becomes 0.
// An empty text also gives 0.
void LinkLifecycle::TcpBtnClick() {
    // A port text that is not a number connects to port 0, which fails quietly.
    unsigned long port = 0;
    const bool digits = !TcpPort.empty() && TcpPort.size() <= 5 &&
                        TcpPort.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
        port = std::stoul(TcpPort);
    }
    driver_.CloseTcp();
    driver_.ConnectTcp(TcpHost, port <= 65535 ? static_cast<std::uint16_t>(port) : 0);
}

// With SearchOnly set, moving to any other transport stops Timer1 and gives up. The return value
// of true tells the caller to end this tick.
bool LinkLifecycle::LeaveSearch(CommType next) {
    if (SearchOnly && *SearchOnly != next) {
        driver_.SetTimer1(false);
        DisCheckWindow(check::GiveUp);
        return true;
    }
    return false;
}

// Once the device has answered, the Answered step starts the full read, and Timer2 then gets its
// interval for the current transport.
void LinkLifecycle::Timer1Timer() {
    status_.ShowStatus();
    if (flags_.DeviceAnswered) {
        DisCheckWindow(check::Answered);
        driver_.SetTimer2Interval(sender_.commType == CommType::Tcp ? Timer2TcpInterval
                                                                    : Timer2Interval);
        return;
    }

    switch (sender_.commType) {
    // HID sends identity requests at counts 1 and 2. At count 3, or when no processor was found,
    // the search moves on to serial.
    case CommType::Hid:
        ++SearchCount;
        if (HidFound && SearchCount < 3) {
            sendPath_.PCtoMCUAckSign(IdentityRequest);
            SetComLabel("  USB");
        } else {
            if (LeaveSearch(CommType::Serial)) {
                return;
            }
            sender_.commType = CommType::Serial;
            SearchCount = 0;
        }
        break;

    // Each tick closes the last port and tries port SearchCount. With a valid ComIndex and ports
    // [A, B], counts 0 and 1 open A and B. Count 2 finds no port and sets PortIndex to -1, and
    // count 3 exceeds PortIndex + 1, so the search moves to TCP.
    case CommType::Serial:
        if (SearchCount > PortIndex + 1 || ComIndex < 0) {
            if (LeaveSearch(CommType::Tcp)) {
                return;
            }
            SearchCount = 0;
            sender_.commType = CommType::Tcp;
            SetComLabel("Network");
            TcpBtnClick();
            sendPath_.PCtoMCUAckSign(IdentityRequest);
        } else {
            driver_.CloseSerial();
            ComIndex = SearchCount < static_cast<int>(ComPorts.size()) ? SearchCount : -1;
            const std::string name =
                ComIndex >= 0 ? ComPorts[static_cast<std::size_t>(ComIndex)] : "";
            SetComLabel(name);
            PortIndex = ComIndex;
            // A port that cannot be opened is skipped at the next tick.
            if (!name.empty() && driver_.OpenSerial(name)) {
                sendPath_.PCtoMCUAckSign(IdentityRequest);
            }
            ++SearchCount;
        }
        break;

    // At count 0 TCP connects. Counts 1 and 2 send identity requests, and at count 3 the search
    // gives up and closes the socket.
    case CommType::Tcp:
        if (SearchCount == 0) {
            SetComLabel("Network");
            TcpBtnClick();
        }
        ++SearchCount;
        if (SearchCount < 3) {
            sendPath_.PCtoMCUAckSign(IdentityRequest);
        } else {
            SearchCount = 0;
            DisCheckWindow(check::GiveUp);
            driver_.CloseTcp();
        }
        break;
    }
}

// StepTicks stops at 100. State 2, or state 1 during a write, advances to the next request. States
// 3 to 5 wait with growing timeouts, and state 0 only counts ticks.
void LinkLifecycle::Timer2Timer() {
    if (StepTicks != 100) {
        ++StepTicks;
    }
    UpdateStatus();
    status_.ShowStatus();

    const bool hid = sender_.commType == CommType::Hid;
    int& state = flags_.StepState;
    if (state == 2 || (state == 1 && TransferWrite)) {
        if (StepPos >= StepCount) {
            driver_.SetTimer2(false);
            DisCheckWindow(check::Online);
            state = 3;
            StepTicks = 0;
            return;
        }
        // After a frame error the last request is repeated instead of advancing.
        if (flags_.FrameError) {
            flags_.FrameError = false;
            ResendLast();
            state = 3;
            StepTicks = 0;
            return;
        }
        // A name step repeats once for each preset, from 0 to PresetCount-1, before the next step.
        if (StepPos == NamesAStep || StepPos == NamesBStep) {
            if (++flags_.PresetIndex > PresetCount - 1) {
                flags_.PresetIndex = 0;
                ++StepPos;
                StepSub = 0;
            }
        } else if (!hid || StepPos > LastModuleStep || StepSub >= HidBlockCount(StepPos)) {
            StepSub = 0;
            if (StepPos == ReadSkipFrom && !TransferWrite) {
                StepPos = NamesAStep;
            } else {
                ++StepPos;
            }
            if (StepPos == NamesAStep || StepPos == NamesBStep) {
                flags_.PresetIndex = 0;
            }
        }
        // A 22-to-24 transfer stops at StepPos 25 without sending. The next tick then finds 25 >=
        // 25 and completes it as Online.
        if (StepCount == HintSteps && StepPos >= HintSteps) {
            state = 2;
            StepTicks = 0;
            return;
        }
        // A write past its last step sends the module 25 check read. lastStep_ is set so that
        // ResendLast repeats that check.
        if (TransferWrite && StepPos >= StepCount) {
            lastStep_ = StepPos;
            lastBlock_ = 0;
            SendPacketStep(FinalCheckModule * 256, 0);
            state = 3;
            StepTicks = 0;
        } else {
            SendStep();
        }
        return;
    }

    // At 50 ms a tick, state 3 waits 11 ticks (about 550 ms). Steps 0 and 1 repeat over serial or
    // TCP and stay in state 3, while later steps go to state 4. State 4 repeats after 21 ticks,
    // except over HID, and state 5 gives up after 100 ticks.
    if (state == 3 && StepTicks > 10) {
        if (StepPos <= 1) {
            if (!hid) {
                ResendLast();
            }
        } else {
            state = 4;
        }
        StepTicks = 0;
    } else if (state == 4 && StepTicks > 20) {
        if (!hid) {
            ResendLast();
        }
        state = 5;
        StepTicks = 0;
    } else if (state == 5 && StepTicks >= 100) {
        state = 0;
        DisCheckWindow(check::GiveUp);
    }
}

// When the send path clears HoldTimerOn during its tick, the driver's hold timer is stopped as
// well.
void LinkLifecycle::HoldTimerTimer() {
    sendPath_.HoldTimerTimer();
    if (!flags_.HoldTimerOn) {
        driver_.SetHoldTimer(false);
    }
}

// An unknown mode returns without calling OnCheck, and so does a write request while offline.
void LinkLifecycle::DisCheckWindow(int uMode) {
    switch (uMode) {
    case check::Online: {
        // The device value at module 0, slot 86 selects the scene, with values above 1 stored as
        // 1.
        const int scene = store_.DeviceValue(MakeAddr(0, 86));
        store_.Sel.Scene = scene > 1 ? 1 : scene;
        window_.MarkFirstReadDone();
        window_.RefreshPage(100);
        const int page = window_.SelectPage();
        window_.RefreshPage(page / 256);
        flags_.LinkState = LinkOnline;
        window_.SetLinkLabelColour(ColourLime);
        window_.LinkButtonLinked(true);
        LinkLabelWindow("设备已连接", "Online");
        UpdateStatus();
        status_.HideStatus();
        window_.ShowMainWindow();
        SetHold(true);
        window_.ShowPcLink(true);
        break;
    }
    case check::RecallA:
    case check::RecallB:
        // RecallA reads all 41 steps from step 0; RecallB reads steps 22 to 24 only.
        StartTransfer(uMode == check::RecallA ? 0 : HintFirstStep,
                      uMode == check::RecallA ? FullReadSteps : HintSteps, false);
        LinkLabelWindow("加载中...", "Loading...");
        SendStep();
        flags_.LinkState = 0;
        break;
    case check::SavedA:
    case check::SavedB:
        if (uMode == check::SavedA) {
            window_.RebuildDeviceModeBox(parser_.PresetNamesA);
        } else {
            window_.RebuildHintBoxes(parser_.PresetNamesB);
        }
        flags_.LinkState = LinkOnline;
        LinkLabelWindow("设备已连接", "Online");
        window_.SetLinkLabelColour(ColourLime);
        window_.InfoBox(uMode == check::SavedA ? BoxOwner::DeviceModeDialog : BoxOwner::MainWindow,
                        "保存成功!", "提示", "Save Success!", "Confirm", 0);
        window_.ShowPcLink(true);
        break;
    // The full read starts here. State 0 then leaves Timer2 counting ticks, with no timeout, until
    // the state is set again.
    case check::Answered:
        StartTransfer(0, FullReadSteps, false);
        SendStep();
        flags_.StepState = 0;
        StepTicks = 0;
        flags_.LinkState = 0;
        window_.SetLinkLabelColour(ColourSilver);
        LinkLabelWindow("连接中...", "Linking...");
        break;
    case check::PasswordChanged:
        window_.InfoBox(BoxOwner::SystemPanel, "密码修改成功!", "提示", "Password is Changed!",
                        "Confirm", 2000);
        break;
    case check::WriteAll:
    case check::WriteHint:
        if (flags_.LinkState != LinkOnline) {
            return;
        }
        StartTransfer(uMode == check::WriteAll ? 0 : HintFirstStep,
                      uMode == check::WriteAll ? FullWriteSteps : HintSteps, true);
        LinkLabelWindow("下载数据...", "Download...");
        flags_.LinkState = 0;
        SendStep();
        break;
    // LinkLost and GiveUp both stop Timer1 and Timer2. LinkLost also stops the hold timer and
    // clears LinkState, while GiveUp closes the TCP socket.
    case check::LinkLost:
        driver_.SetTimer1(false);
        driver_.SetTimer2(false);
        SetHold(false); // also when the device vanished rather than the keep-alive giving up
        store_.RefreshGuard = false;
        flags_.LinkState = 0;
        window_.LinkButtonLinked(false);
        LinkLabelWindow("设备未连接", "Off Line");
        window_.SetLinkLabelColour(ColourSilver);
        UpdateStatus();
        status_.HideStatus();
        window_.ShowPcLink(false);
        break;
    case check::GiveUp:
        driver_.SetTimer1(false);
        driver_.SetTimer2(false);
        store_.RefreshGuard = false;
        LinkLabelWindow("设备未连接", "Off Line");
        window_.SetLinkLabelColour(ColourSilver);
        window_.LinkButtonLinked(false);
        driver_.CloseTcp();
        UpdateStatus();
        status_.HideStatus();
        window_.ShowPcLink(false);
        break;
    default:
        return;
    }
    if (OnCheck) {
        OnCheck(uMode);
    }
}

// The last index of the list is passed on, or NoHidIndex when the list is empty.
void LinkLifecycle::HidCtlDeviceChange(const std::vector<HidDeviceInfo>& devices) {
    DevList = devices;
    const int ndata = static_cast<int>(DevList.size());
    HIDDeviceStaus(ndata > 0 ? ndata - 1 : NoHidIndex);
}

void LinkLifecycle::HIDDeviceStaus(int Nindex) {
    HidFound = false;
    if (Nindex != NoHidIndex) {
        // When several matching devices are listed, the last one is selected.
        for (int i = 0; i <= Nindex && i < static_cast<int>(DevList.size()); ++i) {
            const auto& d = DevList[static_cast<std::size_t>(i)];
            if (d.VendorId == Dq5VendorId && d.ProductId == Dq5ProductId) {
                SelectedHid = i;
                HidFound = true;
            }
        }
    }
    // Every enumeration that finds the processor reopens it and restarts the link from the search.
    if (HidFound) {
        driver_.OpenHid(DevList[static_cast<std::size_t>(SelectedHid)]);
        sender_.commType = CommType::Hid;
        LinkBtnClick(true);
        return;
    }
    // The fallback below runs only while NoHidSeen is false, and it sets NoHidSeen.
    if (NoHidSeen) {
        return;
    }
    NoHidSeen = true;
    // Losing HID while online ends the link. Losing it during a HID search moves the search to
    // serial, unless the search is restricted to HID.
    if (flags_.LinkState == LinkOnline && sender_.commType == CommType::Hid) {
        DisCheckWindow(check::LinkLost);
    } else if (flags_.LinkState != LinkOnline && sender_.commType == CommType::Hid) {
        if (SearchOnly && *SearchOnly == CommType::Hid) {
            DisCheckWindow(check::GiveUp);
            return;
        }
        sender_.commType = CommType::Serial;
        LinkBtnClick(true);
    }
}

// The leaving notice is sent only while online, and LinkState is cleared first.
void LinkLifecycle::LeaveOnClose() {
    if (flags_.LinkState == LinkOnline) {
        flags_.LinkState = 0;
        sendPath_.PCtoMCUAckSign(LeaveNotice);
    }
}

} // namespace dq5
