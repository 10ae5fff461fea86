/*
 * Detects the processor coming and going in two layers. CHidMonitor holds a udev netlink monitor
 * filtered to hidraw; the caller watches its descriptor, and Drain says whether any hidraw device
 * was added or removed. CPresenceTracker then decides by enumerating the backend for the
 * processor's vendor and product ids, reporting only changes.
 */
#include "flashwell/hotplug.h"

#include "flashwell/protocol.h"

#include <libudev.h>

#include <string_view>

namespace flashwell {

CHidMonitor::~CHidMonitor() {
    if (m_monitor != nullptr) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev != nullptr) {
        udev_unref(m_udev);
    }
}

bool CHidMonitor::Register() {
    m_udev = udev_new();
    if (m_udev == nullptr) {
        return false;
    }
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // On failure the handles already created stay set and are released by the destructor.
    if (m_monitor == nullptr ||
        udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        return false;
    }
    return true;
}

int CHidMonitor::Fd() const {
    return m_monitor != nullptr ? udev_monitor_get_fd(m_monitor) : -1;
}

bool CHidMonitor::Drain() {
    if (m_monitor == nullptr) {
        return false;
    }
    bool changed = false;
    // Reads until nothing is pending; other actions are consumed but not counted.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* action = udev_device_get_action(device);
        if (action != nullptr &&
            (std::string_view(action) == "add" || std::string_view(action) == "remove")) {
            changed = true;
        }
        udev_device_unref(device);
    }
    return changed;
}

std::optional<HotplugEvent> CPresenceTracker::Poll() {
    const bool present = !m_backend.Enumerate(kVendorId, kProductId).empty();
    if (present == m_present) {
        return std::nullopt;
    }
    m_present = present;
    return present ? HotplugEvent::Arrival : HotplugEvent::Removal;
}

} // namespace flashwell
