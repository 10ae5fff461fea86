// The link lifecycle's core: construction, the published view, the hold tick and leaving.
#include "sonavel/link/link_lifecycle.h"

#include <algorithm>
#include <cmath>

namespace dq5 {

// Wires up the link core and keeps the view the windows see. The send path and the parser share
// this object's sender and flags and report to it as their LinkEvents; both are built after
// `sender_` and `flags_` because members are constructed in declaration order. Each setter changes
// one field of `view_` and calls Publish, which copies LinkState and the transport in and tells
// the observer only when the view differs from the one it last sent. The hold tick runs the send
// path first, then stops the driver's timer if the send path cleared HoldTimerOn.
LinkLifecycle::LinkLifecycle(ParameterStore& store, ProcessorData& data, LinkObserver& observer)
    : store_(store), observer_(observer), sendPath_(store, sender_, flags_, *this),
      parser_(store, data, sender_, flags_, *this) {}

// A planned read counts plan entries done (3 of 4 gives 75). A stepped transfer rounds and clamps
// stepPos_/stepCount_ (1 of 3 gives 33), and a count of zero or less gives 0 instead of dividing
// by it.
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
    // everPublished_ makes the first call publish even when the view still equals the default
    // `published_`.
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

void LinkLifecycle::ArmPresetStore(CheckMode uMode) {
    flags_.PendingMode = uMode;
    view_.Label = LinkText::Saving;
    flags_.LinkState = 0;
    flags_.HoldMiss = 0;
    Publish();
}

void LinkLifecycle::HoldTimerTimer() {
    sendPath_.HoldTimerTimer();
    if (!flags_.HoldTimerOn) {
        driver_->SetHoldTimer(false);
    }
}

// The count is read before DropUnanswered clears it, and the observer hears nothing when it is
// zero.
void LinkLifecycle::ReportLostChanges() {
    // The user is told; nothing is resent by itself.
    const int lost = sendPath_.Unanswered();
    sendPath_.DropUnanswered();
    if (lost > 0) {
        observer_.ChangesNotSent(lost);
    }
}

void LinkLifecycle::LeaveOnClose() {
    // Offline or searching, nothing is sent, so an unlinked processor gets no leaving notice.
    if (flags_.LinkState == LinkOnline) {
        flags_.LinkState = 0;
        sendPath_.PCtoMCUAckSign(LeaveNotice);
        // The program ends next: the notice must be out before the transports close.
        driver_->FlushWrites(LeaveFlushMs);
        Publish();
    }
}

} // namespace dq5
