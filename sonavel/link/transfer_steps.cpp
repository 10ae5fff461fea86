// The transfer steps: Timer2 walking a bulk transfer, its requests, repeats and planned reads.
#include "sonavel/link/link_lifecycle.h"

#include "sonavel/model/tables.h"

#include <algorithm>

namespace dq5 {

void LinkLifecycle::TransferTimers() {
    searching_ = false;
    driver_->SetTimer1(false);
    driver_->SetTimer2(true);
    SetHold(false);
}

void LinkLifecycle::SendPacketStep(int NTotalstep, int mode) {
    const int step = NTotalstep / 256;
    const int block = NTotalstep % 256;
    const StepRequest r = BuildStepRequest(
        step, block, mode == 1, sender_.commType == CommType::Hid, flags_.PresetIndex, store_);
    awaited_ = r;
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
    flags_.StepState = StepState::Sent;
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
    // Every transfer starts at the setting's pace, also after one that fell back.
    fast_ = settings_.FastTransfer;
    fastDue_ = false;
    awaited_ = {};
}

void LinkLifecycle::StopSteps() {
    driver_->SetTimer2(false);
    fast_ = false;
    fastDue_ = false;
    awaited_ = {};
}

void LinkLifecycle::BackToStepPace() {
    if (!fast_) {
        return;
    }
    fast_ = false;
    fastDue_ = false;
    observer_.Message(MessageId::PacedAgain);
}

void LinkLifecycle::UnitParsed(const ReplyUnit& unit) {
    if (!fast_ || awaited_.None) {
        return;
    }
    if (unit.Damaged) {
        // The next tick asks again, as at the step pace.
        BackToStepPace();
        return;
    }
    if (fastDue_) {
        return; // no new request has gone out yet: this one answers nothing
    }
    if (AnswersRequest(awaited_, unit)) {
        fastDue_ = true;
        return;
    }
    // The late second frame of an earlier answer, or an acknowledgement nobody asked
    // for: the request still waits, and its guard keeps counting.
    flags_.StepState = StepState::Sent;
}

void LinkLifecycle::InputDone() {
    if (!fastDue_) {
        return;
    }
    fastDue_ = false;
    if (!fast_) {
        return;
    }
    StepAnswered();
    // A step that sends nothing (the end of a planned read or of modules 22..24) ends now.
    if (fast_ && flags_.StepState == StepState::DataIn) {
        StepAnswered();
    }
    if (fast_) {
        // The guard of the request just sent counts whole tick periods.
        driver_->RestartTimer2();
    }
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

void LinkLifecycle::Timer2Timer() {
    if (stepTicks_ != 100) {
        ++stepTicks_;
    }
    UpdateStatus();
    ShowStatus(true);

    const bool hid = sender_.commType == CommType::Hid;
    StepState& state = flags_.StepState;
    if (state == StepState::DataIn || (state == StepState::Answered && transferWrite_)) {
        StepAnswered();
        return;
    }

    // An acknowledgement answers no read request: the read still waits for its data.
    if (state == StepState::Answered) {
        state = StepState::Sent;
    }
    // Every request, the first ones of a read included, gets one repeat (not over
    // HID) and is then given up: a processor that falls silent cannot hold the link.
    if (state == StepState::Sent && stepTicks_ > 10) {
        // A missing answer ends the fast pace for the rest of the transfer.
        BackToStepPace();
        state = StepState::Overdue;
        stepTicks_ = 0;
    } else if (state == StepState::Overdue && stepTicks_ > 20) {
        if (!hid) {
            ResendLast();
        }
        state = StepState::Repeated;
        stepTicks_ = 0;
    } else if (state == StepState::Repeated && stepTicks_ >= 100) {
        state = StepState::Idle;
        view_.Ended = LinkEnd::TransferGivenUp;
        DisCheckWindow(CheckMode::GiveUp);
    }
}

// The current request was answered (or its reply failed its checks): end, ask
// again or send the next request.
void LinkLifecycle::StepAnswered() {
    const bool hid = sender_.commType == CommType::Hid;
    StepState& state = flags_.StepState;
    if (stepPos_ >= stepCount_) {
        StopSteps();
        DisCheckWindow(CheckMode::Online);
        state = StepState::Sent;
        stepTicks_ = 0;
        return;
    }
    if (flags_.FrameError) {
        flags_.FrameError = false;
        ResendLast();
        state = StepState::Sent;
        stepTicks_ = 0;
        return;
    }
    const bool blocksLeft = hid && stepPos_ <= LastModuleStep && stepSub_ < HidBlockCount(stepPos_);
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
        state = StepState::DataIn; // the next tick ends the planned read
        stepTicks_ = 0;
        return;
    }
    if (stepCount_ == HintSteps && stepPos_ >= HintSteps) {
        state = StepState::DataIn;
        stepTicks_ = 0;
        return;
    }
    if (transferWrite_ && stepPos_ >= stepCount_) {
        lastStep_ = stepPos_;
        lastBlock_ = 0;
        SendPacketStep(FinalCheckModule * 256, 0);
        state = StepState::Sent;
        stepTicks_ = 0;
    } else {
        SendStep();
    }
}

} // namespace dq5
