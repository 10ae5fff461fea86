// The Start and repetition worker threads that fill the send queue.
#include "flashwell/core/workers.h"

#include "flashwell/core/trace.h"

#include <chrono>

namespace flashwell {

// Sets m_quit and clears both run flags under the lock, so the repeat thread's wait predicate sees
// them, then wakes it and joins both threads; a pass already inside QueueImage finishes before the
// join returns.
CQueueWorkers::~CQueueWorkers() {
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
        m_bAddSendQueueIsRun = false;
        m_bDataRepeatSendQueueIsRun = false;
    }
    m_wake.notify_all();
    if (m_addThread.joinable()) {
        m_addThread.join();
    }
    if (m_repeatThread.joinable()) {
        m_repeatThread.join();
    }
}

// Returns false and starts nothing while not connected. A finished add thread is joined first,
// because assigning to a std::thread that is still joinable terminates the program.
bool CQueueWorkers::StartAddSendQueue() {
    if (!g_bConnected) {
        return false;
    }
    if (m_addThread.joinable()) {
        m_addThread.join();
    }
    // The flag is set before the thread runs so it always sees its request.
    m_bAddSendQueueIsRun = true;
    m_addThread = std::thread([this] { ThreadProcAddSendQueue(); });
    return true;
}

void CQueueWorkers::ThreadProcAddSendQueue() {
    Trace("ThreadProcAddSendQueue\n");
    // Each request gets one pass: it queues from packet 0 and then clears the flag itself, so
    // another pass needs another StartAddSendQueue.
    while (m_bAddSendQueueIsRun) {
        Trace("pThatDlg->m_bAddSendQueueIsRun:%d\n", static_cast<int>(m_bAddSendQueueIsRun));
        m_command.QueueImage(0, true);
        m_bAddSendQueueIsRun = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CQueueWorkers::StartOrResumeRepeat() {
    {
        std::lock_guard lock(m_lock);
        m_bDataRepeatSendQueueIsRun = true;
        m_resume = true;
        if (!m_repeatThread.joinable()) {
            m_repeatThread = std::thread([this] { ThreadProcDataRepeatSendQueue(); });
        }
    }
    m_wake.notify_all();
}

void CQueueWorkers::ThreadProcDataRepeatSendQueue() {
    Trace("ThreadProcDataRepeatSendQueue\n");
    std::unique_lock lock(m_lock);
    for (;;) {
        // Sleeps until a repetition is posted or the object is reset or destroyed; the predicate
        // also covers a request posted before the thread first waits.
        m_wake.wait(lock, [this] { return m_quit || m_resume; });
        if (m_quit) {
            return;
        }
        m_resume = false;
        m_repeatBusy = true;
        while (m_bDataRepeatSendQueueIsRun && !m_quit) {
            // The lock is released while queueing, so StartOrResumeRepeat can post a new request
            // without blocking behind QueueImage.
            lock.unlock();
            Trace("pThatDlg->m_bDataRepeatSendQueueIsRun:%d\n",
                  static_cast<int>(m_bDataRepeatSendQueueIsRun));
            m_command.QueueImage(g_nCurrentPos, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lock.lock();
            // A request that came in while queueing is served on the next round.
            if (!m_resume) {
                m_bDataRepeatSendQueueIsRun = false;
            } else {
                m_resume = false;
            }
        }
        // Clearing m_repeatBusy and notifying m_idle releases WaitIdle.
        m_repeatBusy = false;
        m_idle.notify_all();
    }
}

void CQueueWorkers::Reset() {
    {
        std::lock_guard lock(m_lock);
        m_bAddSendQueueIsRun = false;
        m_bDataRepeatSendQueueIsRun = false;
        m_resume = false;
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_addThread.joinable()) {
        m_addThread.join();
    }
    // The repeat thread ends too, so nothing it was queueing can land after
    // the reset; the next repetition starts a fresh one.
    if (m_repeatThread.joinable()) {
        m_repeatThread.join();
    }
    // m_quit is cleared again after the joins, so the thread created by the next
    // StartOrResumeRepeat waits instead of returning at once.
    std::lock_guard lock(m_lock);
    m_quit = false;
    m_repeatBusy = false;
    m_idle.notify_all();
}

bool CQueueWorkers::Busy() {
    std::lock_guard lock(m_lock);
    // m_resume counts too, so a request posted but not yet picked up by the repeat thread already
    // reads as busy.
    return m_bAddSendQueueIsRun || m_repeatBusy || m_resume;
}

void CQueueWorkers::WaitIdle() {
    if (m_addThread.joinable()) {
        m_addThread.join();
    }
    std::unique_lock lock(m_lock);
    // With no repeat thread ever started, both flags are false and this returns at once.
    m_idle.wait(lock, [this] { return !m_repeatBusy && !m_resume; });
}

} // namespace flashwell
