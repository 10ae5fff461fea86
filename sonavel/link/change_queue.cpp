// The queue of changes waiting for the answer to the frame in flight (newest entry merged).
#include "sonavel/link/change_queue.h"

namespace dq5 {

void ChangeQueue::Add(ModuleAddr addr, HighLowData value) {
    // Only the newest entry merges; when full, the newest entry gives way.
    const bool mergesNewest =
        !Empty() && entries_[static_cast<std::size_t>(QueueTail)].Addr == addr;
    const bool full = Next(QueueTail) == QueueHead;
    if (!mergesNewest && !full) {
        QueueTail = Next(QueueTail);
    }
    auto& e = entries_[static_cast<std::size_t>(QueueTail)];
    e.Addr = addr;
    e.Value = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu);
}

std::optional<QueuedChange> ChangeQueue::Take() {
    if (Empty()) {
        return std::nullopt;
    }
    QueueHead = Next(QueueHead);
    return entries_[static_cast<std::size_t>(QueueHead)];
}

} // namespace dq5
