#include "sonavel/link/change_queue.h"

namespace dq5 {

void ChangeQueue::Add(ModuleAddr addr, HighLowData value) {
    if (Empty()) {
        QueueTail = Next(QueueTail);
    } else if (entries_[static_cast<std::size_t>(QueueTail)].Addr == addr) {
        // same address as the newest entry: the new value replaces it
    } else if (Next(QueueTail) == QueueHead) {
        // full: the newest entry gives way
    } else {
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
