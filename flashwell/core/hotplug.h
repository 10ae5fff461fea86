#pragma once
// Arrival and removal of the processor as edges of its presence in the HID
// list; the platform's hot-plug monitor says when to look.

#include "flashwell/core/usbhid.h"

#include <optional>

namespace flashwell {

enum class HotplugEvent { Arrival, Removal };

// Turns the processor's presence in the enumeration into arrival/removal edges.
class CPresenceTracker {
public:
    CPresenceTracker(IHidBackend& backend, bool presentNow)
        : m_backend(backend), m_present(presentNow) {}
    std::optional<HotplugEvent> Poll();
    bool Present() const { return m_present; }

private:
    IHidBackend& m_backend;
    bool m_present;
};

} // namespace flashwell
