// Arrival and removal edges from the processor's presence in the HID list.
#include "flashwell/core/hotplug.h"

#include "flashwell/core/protocol.h"

namespace flashwell {

std::optional<HotplugEvent> CPresenceTracker::Poll() {
    const bool present = !m_backend.Enumerate(kVendorId, kProductId).empty();
    if (present == m_present) {
        return std::nullopt;
    }
    m_present = present;
    return present ? HotplugEvent::Arrival : HotplugEvent::Removal;
}

} // namespace flashwell
