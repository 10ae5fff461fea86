// Link lifecycle: search, bulk transfers, completion steps, unlink.
#include "sonavel/link/link_lifecycle.h"

#include "sonavel/model/tables.h"

#include <algorithm>
#include <cmath>

namespace dq5 {

namespace {

constexpr ModuleAddr ModuleReadAddr = 7696;  // 30/16
constexpr ModuleAddr ModuleWriteAddr = 7695; // 30/15
constexpr ModuleAddr NamesAAddr = 7680;      // 30/0
constexpr ModuleAddr NamesBAddr = 7712;      // 30/32
constexpr int LastModuleStep = 29;
constexpr int NamesAStep = 30;
constexpr int NamesBStep = 37;
constexpr int FinalCheckModule = 25;
constexpr int ReadSkipFrom = 25;     // a read goes from module 25 straight to the names
constexpr int SystemModuleStep = 30; // module of every step from 30 on

// Single-address read steps 31..36 and 38..41.
ModuleAddr SystemReadAddr(int step) {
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

int SlotsOf(int module) {
    return module >= 0 && module < ModuleCount ? SlotCount[static_cast<std::size_t>(module)] : 0;
}

} // namespace

int HidBlockCount(int module) {
    const int n = SlotsOf(module);
    return n == 0 ? 1 : (n - 1) / HidBlockValues + 1;
}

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
    if (write) {
        return r;
    }
    if (step == NamesAStep || step == NamesBStep) {
        r.None = false;
        r.Packet = true;
        r.Mode = ReadMode;
        r.Addr = step == NamesAStep ? NamesAAddr : NamesBAddr;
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

LinkLifecycle::LinkLifecycle(ParameterStore& store, ProcessorData& data, LinkObserver& observer)
    : store_(store), observer_(observer), sendPath_(store, sender_, flags_, *this),
      parser_(store, data, sender_, flags_, *this) {}

int LinkLifecycle::Progress() const {
    if (!plan_.empty()) {
        return static_cast<int>(100 * std::min(planIndex_, plan_.size()) / plan_.size());
    }
    if (stepCount_ <= 0) {
        return 0;
    }
    return std::clamp(static_cast<int>(std::lround(100.0 * stepPos_ / stepCount_)), 0, 100);
}

void LinkLifecycle::Publish() {
    view_.LinkState = flags_.LinkState;
    view_.Comm = sender_.commType;
    if (everPublished_ && view_ == published_) {
        return;
    }
    everPublished_ = true;
    published_ = view_;
    observer_.LinkChanged(view_);
}

void LinkLifecycle::LinkLabelWindow(LinkText text) {
    view_.Label = text;
    Publish();
}

void LinkLifecycle::ShowNewVersionNotice() {
    view_.Ended = LinkEnd::WrongModel;
    Publish();
    observer_.WrongModel();
}

void LinkLifecycle::DeviceIDLabel(std::string_view text) {
    observer_.DeviceNumberChanged(std::string(text));
}

void LinkLifecycle::Answered() {
    // Tools start the read on the first answer instead of at the next search tick.
    if (settings_.ReadAtOnce && searching_ && flags_.DeviceAnswered) {
        Timer1Timer();
    }
}

void LinkLifecycle::UpdateStatus() {
    view_.Progress = Progress();
    Publish();
}

void LinkLifecycle::ShowStatus(bool shown) {
    view_.StatusShown = shown;
    Publish();
}

void LinkLifecycle::SetComLabel(TransportLabel label) {
    view_.Transport = std::move(label);
    UpdateStatus();
}

void LinkLifecycle::SetHold(bool on) {
    flags_.HoldTimerOn = on;
    driver_->SetHoldTimer(on);
}

void LinkLifecycle::TransferTimers() {
    searching_ = false;
    driver_->SetTimer1(false);
    driver_->SetTimer2(true);
    SetHold(false);
}

void LinkLifecycle::ArmPresetStore(int uMode) {
    flags_.PendingMode = uMode;
    view_.Label = LinkText::Saving;
    flags_.LinkState = 0;
    flags_.HoldMiss = 0;
    Publish();
}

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

void LinkLifecycle::SendStep() {
    lastStep_ = stepPos_;
    lastBlock_ = stepSub_;
    SendPacketStep(stepPos_ * 256 + stepSub_, transferWrite_ ? 1 : 0);
    if (sender_.commType == CommType::Hid && stepPos_ <= LastModuleStep) {
        ++stepSub_;
    }
    flags_.StepState = 3;
    stepTicks_ = 0;
}

void LinkLifecycle::ResendLast() {
    const bool finalCheck = transferWrite_ && lastStep_ >= stepCount_;
    if (finalCheck) {
        SendPacketStep(FinalCheckModule * 256, 0);
    } else {
        SendPacketStep(lastStep_ * 256 + lastBlock_, transferWrite_ ? 1 : 0);
    }
}

void LinkLifecycle::StartTransfer(int first, int count, bool write) {
    TransferTimers();
    plan_.clear();
    planIndex_ = 0;
    transferFirst_ = first;
    stepPos_ = first;
    stepCount_ = count;
    transferWrite_ = write;
    stepSub_ = 0;
    flags_.PresetIndex = 0;
}

void LinkLifecycle::StartPlan(const std::vector<int>& steps) {
    StartTransfer(steps.front(), FullReadSteps + 1, false);
    plan_ = steps;
    planIndex_ = 0;
}

bool LinkLifecycle::ReadSteps(const std::vector<int>& steps) {
    if (flags_.LinkState != LinkOnline || steps.empty()) {
        return false;
    }
    StartPlan(steps);
    view_.Label = LinkText::Loading;
    flags_.LinkState = 0;
    SendStep();
    Publish();
    return true;
}

void LinkLifecycle::LinkBtnClick(bool link) {
    if (!link) {
        searching_ = false;
        flags_.LinkState = 0;
        view_.LinkedLook = false;
        driver_->SetTimer1(false);
        driver_->SetTimer2(false);
        SetHold(false);
        sendPath_.PCtoMCUAckSign(LeaveNotice);
        ReportLostChanges();
        view_.Label = LinkText::Offline;
        view_.PcLinkShown = false;
        view_.LabelColour = ColourSilver;
        view_.Ended = LinkEnd::Unlinked;
        stepCount_ = FullWriteSteps;
        plan_.clear();
        UpdateStatus();
        ShowStatus(false);
        observer_.StepDone(0);
        return;
    }
    flags_.DeviceAnswered = false;
    searchCount_ = 0;
    observer_.SearchStarted();
    parser_.ResetReaders();

    // A search kept to another transport leaves a present HID device alone.
    if (hidFound_ && (!settings_.Only || *settings_.Only == CommType::Hid)) {
        sender_.commType = CommType::Hid;
    } else if (comIndex_ < 0 || comIndex_ >= static_cast<int>(settings_.SerialPorts.size())) {
        comIndex_ = -1;
        sender_.commType = CommType::Tcp;
    } else {
        comIndex_ = searchCount_;
        sender_.commType = CommType::Serial;
    }

    searching_ = true;
    driver_->SetTimer1(true);
    view_.LinkedLook = true;
    driver_->SetTimer2(false);
    SetHold(false);
    sendPath_.Queue().Discard();

    view_.Label = LinkText::Searching;
    view_.PcLinkShown = false;
    view_.LabelColour = ColourSilver;
    view_.Ended = LinkEnd::None;

    stepPos_ = 0;
    stepCount_ = FullReadSteps;
    plan_.clear();
    UpdateStatus();
    ShowStatus(true);
}

void LinkLifecycle::Configure(const LinkSettings& settings) {
    settings_ = settings;
    comIndex_ = settings.SerialIndex;
}

void LinkLifecycle::TcpBtnClick() {
    // A port text that is not a number connects to port 0, which fails quietly.
    unsigned long port = 0;
    const bool digits = !settings_.TcpPort.empty() && settings_.TcpPort.size() <= 5 &&
                        settings_.TcpPort.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
        port = std::stoul(settings_.TcpPort);
    }
    driver_->CloseTcp();
    driver_->ConnectTcp(settings_.TcpHost, port <= 65535 ? static_cast<std::uint16_t>(port) : 0);
}

bool LinkLifecycle::LeaveSearch(CommType next) {
    if (settings_.Only && *settings_.Only != next) {
        driver_->SetTimer1(false);
        view_.Ended = LinkEnd::NoProcessor;
        DisCheckWindow(check::GiveUp);
        return true;
    }
    return false;
}

void LinkLifecycle::Timer1Timer() {
    ShowStatus(true);
    if (flags_.DeviceAnswered) {
        DisCheckWindow(check::Answered);
        driver_->SetTimer2Interval(sender_.commType == CommType::Tcp ? Timer2TcpInterval
                                                                     : Timer2Interval);
        return;
    }

    switch (sender_.commType) {
    case CommType::Hid:
        ++searchCount_;
        if (hidFound_ && searchCount_ < 3) {
            sendPath_.PCtoMCUAckSign(IdentityRequest);
            SetComLabel({TransportLabel::Kind::Usb, {}});
        } else {
            if (LeaveSearch(CommType::Serial)) {
                return;
            }
            sender_.commType = CommType::Serial;
            searchCount_ = 0;
        }
        break;

    case CommType::Serial:
        if (searchCount_ > portIndex_ + 1 || comIndex_ < 0) {
            if (LeaveSearch(CommType::Tcp)) {
                return;
            }
            searchCount_ = 0;
            sender_.commType = CommType::Tcp;
            SetComLabel({TransportLabel::Kind::Network, {}});
            TcpBtnClick();
            sendPath_.PCtoMCUAckSign(IdentityRequest);
        } else {
            driver_->CloseSerial();
            comIndex_ =
                searchCount_ < static_cast<int>(settings_.SerialPorts.size()) ? searchCount_ : -1;
            const std::string name =
                comIndex_ >= 0 ? settings_.SerialPorts[static_cast<std::size_t>(comIndex_)] : "";
            SetComLabel({TransportLabel::Kind::Serial, name});
            portIndex_ = comIndex_;
            // A port that cannot be opened is skipped at the next tick.
            if (!name.empty() && driver_->OpenSerial(name)) {
                sendPath_.PCtoMCUAckSign(IdentityRequest);
            }
            ++searchCount_;
        }
        break;

    case CommType::Tcp:
        if (searchCount_ == 0) {
            SetComLabel({TransportLabel::Kind::Network, {}});
            TcpBtnClick();
        }
        ++searchCount_;
        if (searchCount_ < 3) {
            sendPath_.PCtoMCUAckSign(IdentityRequest);
        } else {
            searchCount_ = 0;
            view_.Ended = LinkEnd::NoProcessor;
            DisCheckWindow(check::GiveUp);
            driver_->CloseTcp();
        }
        break;
    }
}

void LinkLifecycle::Timer2Timer() {
    if (stepTicks_ != 100) {
        ++stepTicks_;
    }
    UpdateStatus();
    ShowStatus(true);

    const bool hid = sender_.commType == CommType::Hid;
    int& state = flags_.StepState;
    if (state == 2 || (state == 1 && transferWrite_)) {
        if (stepPos_ >= stepCount_) {
            driver_->SetTimer2(false);
            DisCheckWindow(check::Online);
            state = 3;
            stepTicks_ = 0;
            return;
        }
        if (flags_.FrameError) {
            flags_.FrameError = false;
            ResendLast();
            state = 3;
            stepTicks_ = 0;
            return;
        }
        const bool blocksLeft =
            hid && stepPos_ <= LastModuleStep && stepSub_ < HidBlockCount(stepPos_);
        if (stepPos_ == NamesAStep || stepPos_ == NamesBStep) {
            if (++flags_.PresetIndex > PresetCount - 1) {
                flags_.PresetIndex = 0;
                if (!plan_.empty()) {
                    ++planIndex_;
                    stepPos_ = planIndex_ < plan_.size() ? plan_[planIndex_] : stepCount_;
                } else {
                    ++stepPos_;
                }
                stepSub_ = 0;
            }
        } else if (!blocksLeft) {
            stepSub_ = 0;
            if (!plan_.empty()) {
                ++planIndex_;
                stepPos_ = planIndex_ < plan_.size() ? plan_[planIndex_] : stepCount_;
            } else if (stepPos_ == ReadSkipFrom && !transferWrite_) {
                stepPos_ = NamesAStep;
            } else {
                ++stepPos_;
            }
            if (stepPos_ == NamesAStep || stepPos_ == NamesBStep) {
                flags_.PresetIndex = 0;
            }
        }
        if (!plan_.empty() && stepPos_ >= stepCount_) {
            state = 2; // the next tick ends the planned read
            stepTicks_ = 0;
            return;
        }
        if (stepCount_ == HintSteps && stepPos_ >= HintSteps) {
            state = 2;
            stepTicks_ = 0;
            return;
        }
        if (transferWrite_ && stepPos_ >= stepCount_) {
            lastStep_ = stepPos_;
            lastBlock_ = 0;
            SendPacketStep(FinalCheckModule * 256, 0);
            state = 3;
            stepTicks_ = 0;
        } else {
            SendStep();
        }
        return;
    }

    // Every request, the first ones of a read included, gets one repeat (not over
    // HID) and is then given up: a processor that falls silent cannot hold the link.
    if (state == 3 && stepTicks_ > 10) {
        state = 4;
        stepTicks_ = 0;
    } else if (state == 4 && stepTicks_ > 20) {
        if (!hid) {
            ResendLast();
        }
        state = 5;
        stepTicks_ = 0;
    } else if (state == 5 && stepTicks_ >= 100) {
        state = 0;
        view_.Ended = LinkEnd::TransferGivenUp;
        DisCheckWindow(check::GiveUp);
    }
}

void LinkLifecycle::HoldTimerTimer() {
    sendPath_.HoldTimerTimer();
    if (!flags_.HoldTimerOn) {
        driver_->SetHoldTimer(false);
    }
}

void LinkLifecycle::DisCheckWindow(int uMode) {
    switch (uMode) {
    case check::Online: {
        const int scene = store_.DeviceValue(MakeAddr(0, 86));
        observer_.SceneReported(scene > 1 ? 1 : scene);
        // Steps past 29 are the system module's.
        const auto moduleOf = [](int step) { return std::min(step, SystemModuleStep); };
        if (!plan_.empty()) {
            const auto [lo, hi] = std::minmax_element(plan_.begin(), plan_.end());
            observer_.TransferFinished(moduleOf(*lo), moduleOf(*hi), false);
        } else {
            const int last =
                !transferWrite_ && stepCount_ == FullReadSteps ? SystemModuleStep : stepCount_ - 1;
            observer_.TransferFinished(transferFirst_, last, transferWrite_);
        }
        plan_.clear();
        planIndex_ = 0;
        flags_.LinkState = LinkOnline;
        view_.LabelColour = ColourLime;
        view_.LinkedLook = true;
        view_.Label = LinkText::Online;
        view_.Ended = LinkEnd::None;
        view_.Progress = 100;
        view_.StatusShown = false;
        SetHold(true);
        view_.PcLinkShown = true;
        Publish();
        break;
    }
    case check::RecallA:
    case check::RecallB:
        StartTransfer(uMode == check::RecallA ? 0 : HintFirstStep,
                      uMode == check::RecallA ? FullReadSteps : HintSteps, false);
        view_.Label = LinkText::Loading;
        SendStep();
        flags_.LinkState = 0;
        Publish();
        break;
    case check::SavedA:
    case check::SavedB:
        observer_.PresetStored(uMode);
        flags_.LinkState = LinkOnline;
        view_.Label = LinkText::Online;
        view_.LabelColour = ColourLime;
        view_.PcLinkShown = true;
        Publish();
        break;
    case check::Answered:
        StartTransfer(0, FullReadSteps, false);
        if (settings_.ReadPlan) {
            if (settings_.ReadPlan->empty()) {
                // Nothing to read: online right after the identity exchange.
                flags_.StepState = 2;
                stepPos_ = stepCount_;
            } else {
                StartPlan(*settings_.ReadPlan);
                SendStep();
            }
        } else {
            SendStep();
        }
        // The first request waits like every other one: one repeat, then given up.
        stepTicks_ = 0;
        flags_.LinkState = 0;
        view_.LabelColour = ColourSilver;
        view_.Label = LinkText::Linking;
        Publish();
        break;
    case check::PasswordChanged:
        break;
    case check::WriteAll:
    case check::WriteHint:
        if (flags_.LinkState != LinkOnline) {
            return;
        }
        StartTransfer(uMode == check::WriteAll ? 0 : HintFirstStep,
                      uMode == check::WriteAll ? FullWriteSteps : HintSteps, true);
        view_.Label = LinkText::Downloading;
        flags_.LinkState = 0;
        SendStep();
        Publish();
        break;
    case check::LinkLost:
        ReportLostChanges();
        searching_ = false;
        driver_->SetTimer1(false);
        driver_->SetTimer2(false);
        SetHold(false); // also when the device vanished rather than the keep-alive giving up
        flags_.LinkState = 0;
        view_.LinkedLook = false;
        view_.Label = LinkText::Offline;
        view_.LabelColour = ColourSilver;
        view_.Ended = LinkEnd::LinkLost;
        view_.StatusShown = false;
        view_.PcLinkShown = false;
        Publish();
        break;
    case check::GiveUp:
        ReportLostChanges();
        searching_ = false;
        driver_->SetTimer1(false);
        driver_->SetTimer2(false);
        view_.Label = LinkText::Offline;
        view_.LabelColour = ColourSilver;
        view_.LinkedLook = false;
        driver_->CloseTcp();
        if (view_.Ended == LinkEnd::None) {
            view_.Ended = flags_.DeviceAnswered ? LinkEnd::TransferGivenUp : LinkEnd::NoProcessor;
        }
        view_.StatusShown = false;
        view_.PcLinkShown = false;
        Publish();
        break;
    default:
        return;
    }
    observer_.StepDone(uMode);
}

void LinkLifecycle::HidCtlDeviceChange(const std::vector<HidDeviceInfo>& devices) {
    devList_ = devices;
    const int ndata = static_cast<int>(devList_.size());
    HIDDeviceStaus(ndata > 0 ? ndata - 1 : NoHidIndex);
}

void LinkLifecycle::HIDDeviceStaus(int Nindex) {
    hidFound_ = false;
    if (Nindex != NoHidIndex) {
        for (int i = 0; i <= Nindex && i < static_cast<int>(devList_.size()); ++i) {
            const auto& d = devList_[static_cast<std::size_t>(i)];
            if (d.VendorId == Dq5VendorId && d.ProductId == Dq5ProductId) {
                selectedHid_ = i;
                hidFound_ = true;
            }
        }
    }
    if (hidFound_) {
        driver_->OpenHid(devList_[static_cast<std::size_t>(selectedHid_)]);
        sender_.commType = CommType::Hid;
        LinkBtnClick(true);
        return;
    }
    if (noHidSeen_) {
        return;
    }
    noHidSeen_ = true;
    if (flags_.LinkState == LinkOnline && sender_.commType == CommType::Hid) {
        DisCheckWindow(check::LinkLost);
    } else if (flags_.LinkState != LinkOnline && sender_.commType == CommType::Hid) {
        if (settings_.Only && *settings_.Only == CommType::Hid) {
            view_.Ended = LinkEnd::NoProcessor;
            DisCheckWindow(check::GiveUp);
            return;
        }
        sender_.commType = CommType::Serial;
        LinkBtnClick(true);
    }
}

void LinkLifecycle::ReportLostChanges() {
    // The user is told; nothing is resent by itself.
    const int lost = sendPath_.Unanswered();
    sendPath_.DropUnanswered();
    if (lost > 0) {
        observer_.ChangesNotSent(lost);
    }
}

void LinkLifecycle::LeaveOnClose() {
    if (flags_.LinkState == LinkOnline) {
        flags_.LinkState = 0;
        sendPath_.PCtoMCUAckSign(LeaveNotice);
        // The program ends next: the notice must be out before the transports close.
        driver_->FlushWrites(LeaveFlushMs);
        Publish();
    }
}

} // namespace dq5
