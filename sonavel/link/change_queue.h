#pragma once
// Changes waiting for the processor's answer to the frame in flight. A ring of
// 500 places, one always free; only the newest entry is merged.

#include "sonavel/model/address.h"

#include <array>
#include <cstdint>
#include <optional>

namespace dq5 {

struct QueuedChange {
    ModuleAddr Addr = 0;
    std::uint16_t Value = 0;
};

class ChangeQueue {
public:
    static constexpr int Places = 500;

    bool Empty() const { return QueueHead == QueueTail; }
    int Size() const { return (QueueTail - QueueHead + Places) % Places; }

    void Add(ModuleAddr addr, HighLowData value);
    std::optional<QueuedChange> Take();
    // Both indices 0.
    void Reset() { QueueHead = QueueTail = 0; }
    // Drops every waiting entry.
    void Discard() { QueueHead = QueueTail; }
    const QueuedChange& At(int index) const { return entries_[static_cast<std::size_t>(index)]; }

    int QueueHead = 0; // entry taken last
    int QueueTail = 0; // entry stored last

private:
    static int Next(int i) { return (i + 1) % Places; }
    std::array<QueuedChange, Places> entries_{};
};

} // namespace dq5
