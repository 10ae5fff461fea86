// The search: link start and unlink, Timer1 over HID, serial and TCP, HID device changes.
#include "sonavel/link/link_lifecycle.h"

namespace dq5 {

// Runs the search for a processor and reacts to HID device changes. The link button picks a first
// transport and starts Timer1. Each tick then moves on: HID (two identity requests), each serial
// port in turn, then TCP (two requests) before giving up. The first tick after any answer runs the
// Answered step and sets Timer2's period for the transport. With `settings_.Only` set, the search
// ends at the point where it would move to another transport. A HID device change reopens a
// matching device and restarts the search, or handles its loss.
void LinkLifecycle::Answered() {
    // Tools start the read on the first answer instead of at the next search tick.
    if (settings_.ReadAtOnce && searching_ && flags_.DeviceAnswered) {
        Timer1Timer();
    }
}

void LinkLifecycle::LinkBtnClick(bool link) {
    // Unlinking stops the timers and steps before the leaving notice is sent, then reports any
    // changes left without an answer.
    if (!link) {
        searching_ = false;
        flags_.LinkState = 0;
        view_.LinkedLook = false;
        driver_->SetTimer1(false);
        StopSteps();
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
        observer_.StepDone(CheckMode::None);
        return;
    }
    // A new search clears the answered flag, so Timer1 waits for a fresh answer before it takes
    // the Answered step.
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
        // searchCount_ was just set to 0, so the serial search starts at the first port, whatever
        // the selected entry was.
        comIndex_ = searchCount_;
        sender_.commType = CommType::Serial;
    }

    searching_ = true;
    driver_->SetTimer1(true);
    view_.LinkedLook = true;
    StopSteps();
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
    // At most five digits keeps stoul from overflowing, and a value above 65535 (for example
    // "70000") still becomes port 0.
    const bool digits = !settings_.TcpPort.empty() && settings_.TcpPort.size() <= 5 &&
                        settings_.TcpPort.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
        port = std::stoul(settings_.TcpPort);
    }
    driver_->CloseTcp();
    driver_->ConnectTcp(settings_.TcpHost, port <= 65535 ? static_cast<std::uint16_t>(port) : 0);
}

// Returns true when the search has ended with GiveUp because `next` is not the only transport
// allowed; the caller must return at once.
bool LinkLifecycle::LeaveSearch(CommType next) {
    if (settings_.Only && *settings_.Only != next) {
        driver_->SetTimer1(false);
        view_.Ended = LinkEnd::NoProcessor;
        DisCheckWindow(CheckMode::GiveUp);
        return true;
    }
    return false;
}

void LinkLifecycle::Timer1Timer() {
    ShowStatus(true);
    if (flags_.DeviceAnswered) {
        DisCheckWindow(CheckMode::Answered);
        // TCP gets the slower 160 ms step period, the other transports 50 ms.
        driver_->SetTimer2Interval(sender_.commType == CommType::Tcp ? Timer2TcpInterval
                                                                     : Timer2Interval);
        return;
    }

    switch (sender_.commType) {
    case CommType::Hid:
        ++searchCount_;
        // searchCount_ is raised first, so identity requests go out on ticks 1 and 2 and tick 3
        // moves to serial.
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
        // With ports [A, B], the ticks open A, then B, then open nothing because comIndex_ is -1,
        // and the fourth tick finds searchCount_ 3 > portIndex_ + 1 (0) and moves to TCP.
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
        // Ticks 1 and 2 send an identity request; tick 3 gives up, closes the socket and sets
        // searchCount_ back to 0.
        if (searchCount_ < 3) {
            sendPath_.PCtoMCUAckSign(IdentityRequest);
        } else {
            searchCount_ = 0;
            view_.Ended = LinkEnd::NoProcessor;
            DisCheckWindow(CheckMode::GiveUp);
            driver_->CloseTcp();
        }
        break;
    }
}

void LinkLifecycle::HidCtlDeviceChange(const std::vector<HidDeviceInfo>& devices) {
    devList_ = devices;
    const int ndata = static_cast<int>(devList_.size());
    // An empty list passes NoHidIndex, so the scan below is skipped and the loss handling runs.
    HIDDeviceStaus(ndata > 0 ? ndata - 1 : NoHidIndex);
}

void LinkLifecycle::HIDDeviceStaus(int Nindex) {
    hidFound_ = false;
    if (Nindex != NoHidIndex) {
        // Every matching device overwrites selectedHid_, so the last match in the list is the one
        // opened.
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
    // While noHidSeen_ is set, a later list without the device changes nothing.
    if (noHidSeen_) {
        return;
    }
    noHidSeen_ = true;
    // An online HID link counts as lost. During a HID search the search moves to serial, unless
    // HID is the only transport allowed.
    if (flags_.LinkState == LinkOnline && sender_.commType == CommType::Hid) {
        DisCheckWindow(CheckMode::LinkLost);
    } else if (flags_.LinkState != LinkOnline && sender_.commType == CommType::Hid) {
        if (settings_.Only && *settings_.Only == CommType::Hid) {
            view_.Ended = LinkEnd::NoProcessor;
            DisCheckWindow(CheckMode::GiveUp);
            return;
        }
        sender_.commType = CommType::Serial;
        LinkBtnClick(true);
    }
}

} // namespace dq5
