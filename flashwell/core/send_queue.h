#pragma once

// One queued output report and the first-in first-out send queue.

#include "flashwell/core/protocol.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

namespace flashwell {

struct CSendData {
    std::array<std::uint8_t, kPayloadMax> m_pData{}; // payload, zero after m_nLength
    int m_nLength = 0;
    bool m_bSend = true; // still to be written
    int m_nPacket = 0;   // packet index for the progress bar
    int m_nCommand = kCmdData;

    // A report holding `payload`; none when it is empty or longer than a report.
    static std::optional<CSendData> FromPayload(std::span<const std::uint8_t> payload);
};

// The queue owns its entries. One lock guards every operation and the head's
// m_bSend, so the reader, the workers and the send tick can share it.
class CSendDataQueue {
public:
    // Appends at the end. Appends tagged with an epoch are dropped once the
    // queue has been emptied since that epoch was read, so a worker that is
    // still filling never mixes an old sequence into a new one.
    void Add(const CSendData& entry);
    bool Add(const CSendData& entry, std::uint64_t epoch);
    std::uint64_t Epoch() const;

    std::optional<CSendData> GetFirst() const;
    std::size_t GetCount() const;
    bool RemoveFirst();
    // Removes the head and returns it as it was, or none when empty.
    std::optional<CSendData> TakeFirst();
    void RemoveAll();

    // The head, when it still has to be written; its m_bSend is cleared.
    std::optional<CSendData> TakeForSend();

private:
    mutable std::mutex m_lock;
    std::deque<CSendData> m_entries;
    std::uint64_t m_epoch = 0;
};

} // namespace flashwell
