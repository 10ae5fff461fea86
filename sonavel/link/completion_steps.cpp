// The completion steps: what DisCheckWindow does when a search, transfer or store ends.
#include "sonavel/link/link_lifecycle.h"

#include <algorithm>

namespace dq5 {

// Every case that completes ends at observer_.StepDone; PasswordChanged reaches it without doing
// anything, while WriteAll or WriteHint when not online and any unlisted mode return before it.
void LinkLifecycle::DisCheckWindow(CheckMode uMode) {
    switch (uMode) {
    case CheckMode::Online: {
        const int scene = store_.DeviceValue(MakeAddr(0, 86));
        // Scene values above 1 are reported as 1: a stored 3 is reported as 1.
        observer_.SceneReported(scene > 1 ? 1 : scene);
        // Steps past 29 are the system module's.
        const auto moduleOf = [](int step) { return std::min(step, SystemModuleStep); };
        // A planned transfer reports the range from its lowest to its highest planned step, with
        // any step past SystemModuleStep reported as that step: a plan {12, 4} reports 4..12,
        // never as a write.
        if (!plan_.empty()) {
            const auto [lo, hi] = std::minmax_element(plan_.begin(), plan_.end());
            observer_.TransferFinished(moduleOf(*lo), moduleOf(*hi), false);
        } else {
            // Without a plan the range ends at the last step sent, except a full read, which
            // reports SystemModuleStep.
            const int last =
                !transferWrite_ && stepCount_ == FullReadSteps ? SystemModuleStep : stepCount_ - 1;
            observer_.TransferFinished(transferFirst_, last, transferWrite_);
        }
        // The plan is emptied so the next transfer without one is not reported as planned.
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
    case CheckMode::RecallA:
    case CheckMode::RecallB:
        // RecallA reads every step from 0; RecallB reads HintSteps steps from HintFirstStep.
        StartTransfer(uMode == CheckMode::RecallA ? 0 : HintFirstStep,
                      uMode == CheckMode::RecallA ? FullReadSteps : HintSteps, false);
        view_.Label = LinkText::Loading;
        SendStep();
        // LinkState stays 0 while the transfer runs; the Online case sets it back.
        flags_.LinkState = 0;
        Publish();
        break;
    case CheckMode::SavedA:
    case CheckMode::SavedB:
        observer_.PresetStored(uMode);
        flags_.LinkState = LinkOnline;
        view_.Label = LinkText::Online;
        view_.LabelColour = ColourLime;
        view_.PcLinkShown = true;
        Publish();
        break;
    case CheckMode::Answered:
        StartTransfer(0, FullReadSteps, false);
        if (settings_.ReadPlan) {
            // An empty plan marks every step as done without sending one; a plan reads only its
            // steps; no plan reads all FullReadSteps.
            if (settings_.ReadPlan->empty()) {
                // Nothing to read: online right after the identity exchange.
                flags_.StepState = StepState::DataIn;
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
    case CheckMode::PasswordChanged:
        break;
    case CheckMode::WriteAll:
    case CheckMode::WriteHint:
        // A write starts only from the online state.
        if (flags_.LinkState != LinkOnline) {
            return;
        }
        StartTransfer(uMode == CheckMode::WriteAll ? 0 : HintFirstStep,
                      uMode == CheckMode::WriteAll ? FullWriteSteps : HintSteps, true);
        view_.Label = LinkText::Downloading;
        flags_.LinkState = 0;
        SendStep();
        Publish();
        break;
    case CheckMode::LinkLost:
        // LinkLost keeps the TCP connection and releases the hold, while GiveUp closes the
        // connection and leaves the hold as it is.
        ReportLostChanges();
        searching_ = false;
        driver_->SetTimer1(false);
        StopSteps();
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
    case CheckMode::GiveUp:
        ReportLostChanges();
        searching_ = false;
        driver_->SetTimer1(false);
        StopSteps();
        view_.Label = LinkText::Offline;
        view_.LabelColour = ColourSilver;
        view_.LinkedLook = false;
        driver_->CloseTcp();
        // A reason already recorded, such as LinkLost, is kept; otherwise whether the device ever
        // answered picks TransferGivenUp or NoProcessor.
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

} // namespace dq5
