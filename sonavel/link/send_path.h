#pragma once
// The one way parameter changes reach the processor: mirrors first, then a
// frame at once when the processor is idle, otherwise the change queue.
// HoldTimerTimer is the 20 ms tick: it drains the queue one frame per answer,
// keeps the link alive and declares it lost.

#include "sonavel/link/change_queue.h"
#include "sonavel/link/link_events.h"
#include "sonavel/link/link_state.h"
#include "sonavel/link/sender.h"
#include "sonavel/model/parameter_store.h"

namespace dq5 {

// Link frames of PCtoMCUAckSign.
inline constexpr int IdentityRequest = 17;
inline constexpr int StatusPoll = 102;
inline constexpr int LeaveNotice = 170;

inline constexpr int TicksPerSecond = 50;
inline constexpr int KeepAliveMisses = 4; // lost when exceeded
inline constexpr int PendingMisses = 50;  // lost when exceeded

class SendPath {
public:
    SendPath(ParameterStore& store, FrameSender& sender, LinkFlags& flags, LinkEvents& ui)
        : store_(store), sender_(sender), flags_(flags), ui_(ui) {}

    // An editor change: both mirrors through the remap of `sel`, then sent or queued.
    void SendDatatoMCU(const Selection& sel, ModuleAddr editorAddr, HighLowData value);
    // The same; the next answer is awaited before anything else goes out.
    void SendEQDatatoMCU(const Selection& sel, ModuleAddr editorAddr, HighLowData value);
    // A device address as it is (tools): the device mirror, then sent or queued
    // like any change.
    void SendDeviceValue(ModuleAddr deviceAddr, HighLowData value);
    void PCtoMCUAckSign(int numm);
    void HoldTimerTimer();

    // Changes shown but not acknowledged: the queued ones and the one awaiting its answer.
    int Unanswered() const;
    // The link ended: nothing of it is sent any more.
    void DropUnanswered();

    ChangeQueue& Queue() { return queue_; }
    const ChangeQueue& Queue() const { return queue_; }

private:
    void ArmCommand(ModuleAddr deviceAddr);
    void Dispatch(ModuleAddr deviceAddr, HighLowData value);

    ParameterStore& store_;
    FrameSender& sender_;
    LinkFlags& flags_;
    LinkEvents& ui_;
    ChangeQueue queue_;
    bool changeInFlight_ = false; // the frame out last was a change, not yet answered
};

} // namespace dq5
