// The queued report and the locked first-in first-out send queue.
#include "flashwell/core/send_queue.h"

#include <cstring>

namespace flashwell {

// Copies 1 to 64 bytes into the zeroed array; the bytes after m_nLength stay zero.
std::optional<CSendData> CSendData::FromPayload(std::span<const std::uint8_t> payload) {
    if (payload.empty() || payload.size() > kPayloadMax) {
        return std::nullopt;
    }
    CSendData data;
    std::memcpy(data.m_pData.data(), payload.data(), payload.size());
    data.m_nLength = static_cast<int>(payload.size());
    return data;
}

void CSendDataQueue::Add(const CSendData& entry) {
    std::lock_guard lock(m_lock);
    m_entries.push_back(entry);
}

// The epoch check and the append happen under the same lock, so a RemoveAll cannot come between
// them.
bool CSendDataQueue::Add(const CSendData& entry, std::uint64_t epoch) {
    std::lock_guard lock(m_lock);
    if (epoch != m_epoch) {
        return false;
    }
    m_entries.push_back(entry);
    return true;
}

std::uint64_t CSendDataQueue::Epoch() const {
    std::lock_guard lock(m_lock);
    return m_epoch;
}

std::optional<CSendData> CSendDataQueue::GetFirst() const {
    std::lock_guard lock(m_lock);
    if (m_entries.empty()) {
        return std::nullopt;
    }
    return m_entries.front();
}

std::size_t CSendDataQueue::GetCount() const {
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

// The head is copied before pop_front destroys it.
std::optional<CSendData> CSendDataQueue::TakeFirst() {
    std::lock_guard lock(m_lock);
    if (m_entries.empty()) {
        return std::nullopt;
    }
    CSendData head = m_entries.front();
    m_entries.pop_front();
    return head;
}

bool CSendDataQueue::RemoveFirst() {
    std::lock_guard lock(m_lock);
    if (m_entries.empty()) {
        return false;
    }
    m_entries.pop_front();
    return true;
}

void CSendDataQueue::RemoveAll() {
    // Swapping the entries out and raising the epoch share one lock, so every epoch-tagged Add
    // read before this call is refused afterwards.
    std::deque<CSendData> old;
    {
        std::lock_guard lock(m_lock);
        old.swap(m_entries);
        ++m_epoch;
    }
    // A 10 MiB sequence is freed outside the lock.
}

// Clearing m_bSend under the lock means the head is returned for sending at most once. It stays
// queued until RemoveFirst or TakeFirst removes it.
std::optional<CSendData> CSendDataQueue::TakeForSend() {
    std::lock_guard lock(m_lock);
    if (m_entries.empty() || !m_entries.front().m_bSend) {
        return std::nullopt;
    }
    m_entries.front().m_bSend = false;
    return m_entries.front();
}

} // namespace flashwell
