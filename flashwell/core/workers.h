#pragma once

// The two worker threads that fill the send queue off the dialog's thread.

#include "flashwell/core/command.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace flashwell {

class CQueueWorkers {
public:
    explicit CQueueWorkers(CCommand& command) : m_command(command) {}
    ~CQueueWorkers();
    CQueueWorkers(const CQueueWorkers&) = delete;
    CQueueWorkers& operator=(const CQueueWorkers&) = delete;

    // Start: queues the image from packet 0 on a new thread; nothing while not
    // connected. Returns whether a thread was started.
    bool StartAddSendQueue();

    // A repetition: queues the image again from the current position on the
    // long-lived repeat thread, creating it on first use.
    void StartOrResumeRepeat();

    // Full reset: clears both run flags and joins both threads (the caller
    // empties the queue, which makes a queueing thread stop early).
    void Reset();
    // A worker is queueing or about to.
    bool Busy();

    bool HasRepeatThread() const { return m_repeatThread.joinable(); }
    // Waits until neither worker is queueing; for tests and shutdown.
    void WaitIdle();

    std::atomic<bool> m_bAddSendQueueIsRun{false};
    std::atomic<bool> m_bDataRepeatSendQueueIsRun{false};

private:
    void ThreadProcAddSendQueue();
    void ThreadProcDataRepeatSendQueue();

    CCommand& m_command;
    std::thread m_addThread;
    std::thread m_repeatThread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    bool m_resume = false;
    bool m_repeatBusy = false;
    bool m_quit = false;
};

} // namespace flashwell
