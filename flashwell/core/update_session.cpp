// The update session: connection, transfer and its outcome, driven by the
// dialog's timers or by a plain loop.
#include "flashwell/core/update_session.h"

#include "flashwell/core/protocol.h"

#include <thread>

namespace flashwell {

namespace {

// Internal news: a read or a write failed (the device is gone).
constexpr unsigned kDeviceFailed = 0xFFFF;

// A Qt timer may fire a little before the schedule's grid point.
constexpr auto kEarlyTick = std::chrono::microseconds(500);

// The acknowledgement an open tick waits for has arrived.
constexpr unsigned kAckArrived = 0xFFFE;

// How often an open tick looks for the acknowledgement it waits for.
constexpr auto kAckPoll = std::chrono::microseconds(50);

// The send tick's silence watch: the transfer's processor said nothing for too long.
constexpr unsigned kNoAnswer = 0xFFFD;

} // namespace

CUpdateSession::CUpdateSession(CCommand& command, CUSBHid& usbHid)
    : m_command(command), m_usbHid(usbHid), m_workers(command) {
    m_command.SetDialog(this);
    m_usbHid.SetReadErrorHandler([this] { Post(kDeviceFailed); });
    m_command.onAck = [this] {
        if (m_tickOpen.exchange(false)) {
            Post(kAckArrived);
        }
    };
    m_writeFailuresSeen = m_command.WriteFailures();
}

CUpdateSession::~CUpdateSession() {
    Shutdown();
    m_command.SetDialog(nullptr);
    m_command.onAck = nullptr;
}

void CUpdateSession::Post(unsigned message) {
    {
        std::lock_guard lock(m_lock);
        m_pending.push_back(message);
    }
    if (wake) {
        wake();
    }
}

void CUpdateSession::SendHidMessage(unsigned message) {
    Post(message);
}

bool CUpdateSession::OpenDevice() {
    if (!m_usbHid.OpenHid(kVendorId, kProductId)) {
        return false;
    }
    m_usbHid.ResumeRead();
    return true;
}

bool CUpdateSession::AskVersion() {
    return m_command.QueueCommand(kCmdReadCoreVersions);
}

bool CUpdateSession::IsConnected() const {
    // The reader sets g_bConnected before this thread has processed the
    // reply (and before it has emptied the queue): acting on the flag alone
    // would start work that the late reply then discards.
    return m_state != UpdateState::Idle && g_bConnected;
}

bool CUpdateSession::SingleCommand(int code) {
    return IsConnected() && m_command.QueueCommand(code);
}

void CUpdateSession::SetImage(std::shared_ptr<const ImageBytes> image) {
    g_nImageSize = image ? static_cast<std::uint32_t>(image->size()) : 0U;
    m_command.SetImage(std::move(image));
}

StartRefusal CUpdateSession::Start() {
    if (!IsConnected()) {
        return StartRefusal::NotConnected;
    }
    const auto image = m_command.Image();
    if (!image || image->empty() || g_nImageSize == 0) {
        return StartRefusal::NoImage;
    }
    if (m_state == UpdateState::Sending || m_workers.Busy()) {
        return StartRefusal::Busy;
    }
    m_state = UpdateState::Sending;
    m_lastAnswer.reset();
    m_workers.StartAddSendQueue();
    return StartRefusal::None;
}

void CUpdateSession::Reset() {
    // The connection goes first, then the queue: a worker that is queueing
    // sees one or the other and stops.
    ResetLinkState();
    m_command.Queue().RemoveAll();
    m_workers.Reset();
    m_command.EndTransfer();
    m_usbHid.StopHid();
    m_command.Queue().RemoveAll();
    m_state = UpdateState::Idle;
    m_tickOpen = false;
    m_lastAnswer.reset();
    std::lock_guard lock(m_lock);
    m_pending.clear();
}

void CUpdateSession::Shutdown() {
    ResetLinkState();
    m_command.Queue().RemoveAll();
    m_workers.Reset();
    m_usbHid.Shutdown();
    m_command.Queue().RemoveAll();
    m_state = UpdateState::Idle;
}

void CUpdateSession::Fail(FailReason reason) {
    UpdateEvent event;
    event.kind = UpdateEvent::Failed;
    event.reason = reason;
    event.duringTransfer = m_state == UpdateState::Sending;
    Reset();
    m_lastFailure = reason;
    if (onEvent) {
        onEvent(event);
    }
}

void CUpdateSession::DeviceRemoved() {
    Fail(FailReason::DeviceLost);
}

void CUpdateSession::WatchSilence(Clock::time_point now) {
    if (m_state != UpdateState::Sending) {
        return;
    }
    const std::size_t replies = m_command.Replies();
    if (!m_lastAnswer || replies != m_repliesSeen) {
        m_repliesSeen = replies;
        m_lastAnswer = now;
    } else if (now - *m_lastAnswer >= kNoAnswerLimit) {
        m_lastAnswer = now; // told once; Process ends the transfer
        Post(kNoAnswer);
    }
}

std::optional<int> CUpdateSession::Tick(Clock::time_point now) {
    WatchSilence(now);
    if (!m_schedule.TakeTick(now, kEarlyTick)) {
        return std::nullopt;
    }
    bool wrote = false;
    auto position = m_command.SendTick(&wrote);
    NoteWriteFailures();
    if (!wrote && m_command.WaitingForAck()) {
        m_tickOpen = true;
        // The acknowledgement may have come in between: then send now.
        if (!m_command.WaitingForAck() && m_tickOpen.exchange(false)) {
            position = m_command.SendTick();
            NoteWriteFailures();
        }
    }
    return position;
}

void CUpdateSession::NoteWriteFailures() {
    const std::size_t failures = m_command.WriteFailures();
    if (failures != m_writeFailuresSeen) {
        m_writeFailuresSeen = failures;
        Post(kDeviceFailed);
    }
}

void CUpdateSession::Process() {
    std::vector<unsigned> pending;
    {
        std::lock_guard lock(m_lock);
        pending.swap(m_pending);
    }
    for (const unsigned message : pending) {
        ++m_activity;
        UpdateEvent event;
        switch (message) {
        case WM_HID_READY:
            if (m_state == UpdateState::Sending) {
                // The queue is gone with the reply: the transfer cannot finish.
                m_workers.Reset();
                m_command.EndTransfer();
                m_state = UpdateState::Connected;
                m_lastFailure = FailReason::Interrupted;
                if (onEvent) {
                    onEvent({UpdateEvent::Failed, FailReason::Interrupted, true});
                }
            }
            m_state = UpdateState::Connected;
            event.kind = UpdateEvent::Connected;
            break;
        case WM_HID_RESEND:
            event.kind = UpdateEvent::Resend;
            event.total = g_nTotalPackets;
            event.position = g_nCurrentPos;
            // Only a running transfer is repeated: a stray request must not
            // start sending the loaded image.
            if (m_state == UpdateState::Sending) {
                m_workers.StartOrResumeRepeat();
            }
            break;
        case WM_HID_COMPLETE:
            if (m_state != UpdateState::Sending) {
                continue;
            }
            m_state = UpdateState::Connected;
            m_command.EndTransfer();
            ++m_completed;
            event.kind = UpdateEvent::Complete;
            break;
        case WM_HID_ERROR:
            Fail(FailReason::ErrorReply);
            return;
        case kAckArrived:
            // The late half of an open tick: one report, and only while its
            // millisecond lasts.
            if (Clock::now() < m_schedule.Due()) {
                if (const auto position = m_command.SendTick()) {
                    event.kind = UpdateEvent::Progress;
                    event.position = *position;
                    NoteWriteFailures();
                    break;
                }
                NoteWriteFailures();
            }
            continue;
        case kDeviceFailed:
            if (m_state != UpdateState::Idle) {
                Fail(FailReason::DeviceLost);
                return;
            }
            continue;
        case kNoAnswer:
            if (m_state == UpdateState::Sending) {
                Fail(FailReason::NoAnswer);
                return;
            }
            continue;
        default:
            continue;
        }
        if (onEvent) {
            onEvent(event);
        }
    }
}

FailReason CUpdateSession::Run(const std::function<bool()>& done, Clock::duration silenceLimit,
                               const std::function<void(int)>& progress) {
    m_lastFailure = FailReason::None;
    m_schedule.Start(Clock::now());
    auto lastChange = Clock::now();
    std::size_t lastCount = m_command.Queue().GetCount();
    std::size_t lastActivity = m_activity;
    for (;;) {
        Process();
        if (m_lastFailure != FailReason::None) {
            return m_lastFailure;
        }
        if (done()) {
            return FailReason::None;
        }
        std::this_thread::sleep_until(m_schedule.Due());
        auto now = Clock::now();
        if (m_schedule.TakeTick(now, kEarlyTick)) {
            // A tick that finds the head still waiting for its acknowledgement
            // stays open until the acknowledgement comes or its millisecond is
            // over: it then sends one report, late; a tick never sends two.
            for (;;) {
                bool wrote = false;
                const auto position = m_command.SendTick(&wrote);
                NoteWriteFailures();
                if (position && progress) {
                    progress(*position);
                }
                if (wrote || !m_command.WaitingForAck()) {
                    break;
                }
                std::this_thread::sleep_for(kAckPoll);
                now = Clock::now();
                if (now + kAckPoll >= m_schedule.Due()) {
                    break;
                }
            }
        }
        const std::size_t count = m_command.Queue().GetCount();
        if (count != lastCount || m_activity != lastActivity || count == 0) {
            lastCount = count;
            lastActivity = m_activity;
            lastChange = now;
        } else if (now - lastChange > silenceLimit) {
            Fail(FailReason::NoAnswer);
        }
    }
}

} // namespace flashwell
