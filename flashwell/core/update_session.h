#pragma once
// The update session: the one object that runs a firmware update. The dialog
// and `dq5ctl flash` drive it; it owns the workers and the send schedule and
// turns the reader's news into events on the driver's own thread.

#include "flashwell/core/command.h"
#include "flashwell/core/tick_schedule.h"
#include "flashwell/core/usbhid.h"
#include "flashwell/core/workers.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace flashwell {

enum class UpdateState {
    Idle,      // no answer yet (or reset)
    Connected, // the version request was answered
    Sending,   // an image transfer is under way
};

// Why a transfer (or the connection) ended; the driver picks the words.
enum class FailReason {
    None,
    ErrorReply,  // the processor answered with something unknown
    DeviceLost,  // removed, or reads or writes fail
    NoAnswer,    // the processor stopped answering
    Interrupted, // a text reply in the middle of a transfer emptied the queue
};

// Why Start refused.
enum class StartRefusal {
    None,
    NotConnected,
    NoImage, // nothing loaded, or the loaded file is empty
    Busy,    // a transfer is already running
};

struct UpdateEvent {
    enum Kind {
        Connected, // text reply: show the version
        Resend,    // the processor asked for a repetition
        Complete,  // end command acknowledged after the last packet
        Failed,    // connection or transfer lost; `reason` says why
        Progress,  // a late tick sent a packet command: `position`
    } kind = Connected;
    FailReason reason = FailReason::None;
    bool duringTransfer = false; // for Failed
    int total = 0;               // packets, for Resend
    int position = 0;            // current packet, for Resend
};

class CUpdateSession : public IDialogMessages {
public:
    using Clock = std::chrono::steady_clock;

    // A transfer whose processor says nothing for this long has failed.
    static constexpr Clock::duration kNoAnswerLimit = std::chrono::seconds(10);

    CUpdateSession(CCommand& command, CUSBHid& usbHid);
    ~CUpdateSession() override;
    CUpdateSession(const CUpdateSession&) = delete;
    CUpdateSession& operator=(const CUpdateSession&) = delete;

    // Called (from any thread) when news is waiting; the driver then calls
    // Process on its own thread. It must not block.
    std::function<void()> wake;
    // Receives the events, on the driver's thread, in the order they happened.
    std::function<void(const UpdateEvent&)> onEvent;

    // Opens the processor and starts (or resumes) the reader.
    bool OpenDevice();
    // Queues the version request.
    bool AskVersion();
    // Connected as the driver sees it: the version reply has been processed
    // here, not merely received by the reader.
    bool IsConnected() const;
    // Prepare, Reset, Jump: only while connected.
    bool SingleCommand(int code);
    // Queues the loaded image from packet 0 on the Start worker; only while
    // connected.
    StartRefusal Start();
    // The image Start will send; null or empty means nothing is loaded.
    void SetImage(std::shared_ptr<const ImageBytes> image);

    // The device went away: ends the connection (and a transfer) with DeviceLost.
    void DeviceRemoved();
    // Full reset: connection, counters, queue and workers; the reader pauses.
    void Reset();
    // Closing: the reader ends; nothing waits for the driver's thread.
    void Shutdown();

    // The send tick, when the schedule says one is due at `now`. Returns the
    // progress position when a send, check or end command went out. It also
    // watches a transfer: kNoAnswerLimit without any reply ends it as NoAnswer
    // (through Process).
    std::optional<int> Tick(Clock::time_point now);
    void StartTicks(Clock::time_point now) { m_schedule.Start(now); }
    const CTickSchedule& Schedule() const { return m_schedule; }

    // Applies the news from the reader and the device; calls onEvent.
    void Process();

    // Runs the send ticks on the schedule (sleeping between them) and Process
    // until `done` or a Failed event, or `limit` without any reply from the
    // processor. For drivers without an event loop. Returns the failure, or
    // None when `done` became true.
    FailReason Run(const std::function<bool()>& done, Clock::duration silenceLimit,
                   const std::function<void(int)>& progress = {});

    UpdateState State() const { return m_state; }
    // Transfers whose end command was acknowledged.
    std::size_t CompletedTransfers() const { return m_completed; }
    bool Sending() const { return m_state == UpdateState::Sending; }
    CQueueWorkers& Workers() { return m_workers; }
    CCommand& Command() { return m_command; }

    // IDialogMessages, on the reader thread: hands the message over.
    void SendHidMessage(unsigned message) override;

private:
    void Post(unsigned message);
    void Fail(FailReason reason);
    void NoteWriteFailures();
    void WatchSilence(Clock::time_point now);

    CCommand& m_command;
    CUSBHid& m_usbHid;
    CQueueWorkers m_workers;
    CTickSchedule m_schedule;
    UpdateState m_state = UpdateState::Idle;
    std::size_t m_writeFailuresSeen = 0;
    std::size_t m_completed = 0;
    std::size_t m_activity = 0; // messages processed, for Run's silence watch
    // Tick found the head waiting for its acknowledgement: the tick stays
    // open, and the acknowledgement sends the next report if it comes in time.
    std::atomic<bool> m_tickOpen{false};
    FailReason m_lastFailure = FailReason::None;
    // The silence watch of a transfer: the reply count last seen, and the
    // tick time it was first seen at (none until the transfer's first tick).
    std::size_t m_repliesSeen = 0;
    std::optional<Clock::time_point> m_lastAnswer;

    std::mutex m_lock;
    std::vector<unsigned> m_pending; // messages, and the session's own news
    Clock::time_point m_lastReply;   // guarded by m_lock
};

} // namespace flashwell
