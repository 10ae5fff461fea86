// Send path: mirrors, the change queue, acknowledgements and the keep-alive.
#include "sonavel/link/send_path.h"

namespace dq5 {

void SendPath::SendDatatoMCU(const Selection& sel, ModuleAddr editorAddr, HighLowData value) {
    // StoreValue maps the editor address to the device address that is then sent.
    Dispatch(store_.StoreValue(sel, editorAddr, value), value);
}

void SendPath::SendDeviceValue(ModuleAddr deviceAddr, HighLowData value) {
    // The mirror changes even when offline, though Dispatch then sends nothing.
    store_.SetDeviceValue(deviceAddr, value);
    Dispatch(deviceAddr, value);
}

void SendPath::Dispatch(ModuleAddr deviceAddr, HighLowData value) {
    if (flags_.LinkState != LinkOnline) {
        return;
    }
    // Any change restarts the keep-alive second, so no poll follows right after a write.
    flags_.HoldTick = 0;
    // While an answer is awaited or older changes still wait, the change is queued behind them,
    // keeping the order.
    if (!flags_.AckReady || !queue_.Empty()) {
        queue_.Add(deviceAddr, value);
        return;
    }
    // ArmCommand runs before the write, so a recall or save is already waiting for its answer when
    // it is sent.
    ArmCommand(deviceAddr);
    queue_.Reset();
    queue_.Add(deviceAddr, value);
    const auto e = queue_.Take();
    sender_.SendData(WriteMode, e->Addr, e->Value);
    // AckReady stays false until the parser's Answered; HoldTimerTimer then clears
    // changeInFlight_.
    flags_.AckReady = false;
    changeInFlight_ = true;
}

int SendPath::Unanswered() const {
    // Counts the queued changes plus the one sent and not yet answered.
    return queue_.Size() + (changeInFlight_ && !flags_.AckReady ? 1 : 0);
}

void SendPath::DropUnanswered() {
    queue_.Discard();
    changeInFlight_ = false;
}

void SendPath::ArmCommand(ModuleAddr deviceAddr) {
    switch (deviceAddr) {
    case PresetRecallA:
    case PresetRecallB:
        ui_.LinkLabelWindow(LinkText::Loading);
        flags_.LinkState = 0;
        // A recall resets HoldMiss, so the wait for its answer starts from zero misses.
        flags_.HoldMiss = 0;
        flags_.PendingMode = deviceAddr == PresetRecallA ? CheckMode::RecallA : CheckMode::RecallB;
        break;
    case PresetSaveNameA:
        flags_.PendingMode = CheckMode::SavedA;
        break;
    case PresetSaveNameB:
        flags_.PendingMode = CheckMode::SavedB;
        break;
    default:
        flags_.PendingMode = CheckMode::None;
        break;
    }
}

void SendPath::SendEQDatatoMCU(const Selection& sel, ModuleAddr editorAddr, HighLowData value) {
    SendDatatoMCU(sel, editorAddr, value);
    // AckReady is forced false even when the value was queued or not sent, so nothing more leaves
    // until the parser reports an answer.
    flags_.AckReady = false;
}

void SendPath::PCtoMCUAckSign(int numm) {
    switch (numm) {
    case IdentityRequest:
        sender_.SendData(ReadMode, IdentityAddr, 0);
        break;
    case StatusPoll:
        sender_.SendData(ReadMode, StatusPollAddr, 48);
        break;
    case LeaveNotice:
        sender_.SendData(WriteMode, LeaveAddr, 170);
        break;
    // Any other code sends nothing.
    default:
        break;
    }
}

void SendPath::HoldTimerTimer() {
    auto& f = flags_;
    if (f.HoldTick > TicksPerSecond) {
        f.HoldTick = TicksPerSecond;
    } else {
        ++f.HoldTick;
    }

    // A recall or save waits for its answer; give up after about 51 seconds.
    if (f.AckReady && f.PendingMode != CheckMode::None) {
        const CheckMode mode = f.PendingMode;
        f.PendingMode = CheckMode::None;
        ui_.DisCheckWindow(mode);
        f.HoldMiss = 0;
        f.HoldTick = 0;
    } else if (f.PendingMode != CheckMode::None && f.HoldTick == TicksPerSecond) {
        f.HoldTick = 0;
        if (++f.HoldMiss > PendingMisses) {
            f.HoldMiss = 0;
            f.HoldTimerOn = false;
            ui_.DisCheckWindow(CheckMode::LinkLost);
        }
    }

    if (f.AckReady) {
        changeInFlight_ = false;
    }
    // At most one queued change leaves per tick, and only after the previous one was answered.
    if (f.AckReady && !queue_.Empty()) {
        f.HoldMiss = 0;
        f.HoldTick = 0;
        const auto e = queue_.Take();
        sender_.SendData(WriteMode, e->Addr, e->Value);
        f.AckReady = false;
        changeInFlight_ = true;
    }

    // Keep-alive: poll once a second; repeat an unanswered poll every other second.
    if (f.LinkState == LinkOnline && f.HoldTick == TicksPerSecond) {
        f.HoldTick = 0;
        ++f.HoldMiss;
        // An answered poll resets the misses and polls again. If it is unanswered, a new poll goes
        // out only on every second miss and only when no change waits.
        if (f.AckReady) {
            f.AckReady = false;
            f.HoldMiss = 0;
            PCtoMCUAckSign(StatusPoll);
        } else if (f.HoldMiss % 2 == 0 && queue_.Empty()) {
            PCtoMCUAckSign(StatusPoll);
        }
        // More than KeepAliveMisses seconds without an answer stops the hold timer and reports the
        // link lost.
        if (f.HoldMiss > KeepAliveMisses) {
            f.HoldMiss = 0;
            f.HoldTimerOn = false;
            ui_.DisCheckWindow(CheckMode::LinkLost);
        }
    }
}

} // namespace dq5
