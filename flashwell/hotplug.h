#pragma once

// Arrival and removal of the processor: a udev monitor on hidraw for prompt
// notice, and the presence of the device in the HID enumeration as the truth,
// so systems without a udev daemon (or a simulated device) still work.

#include "flashwell/usbhid.h"

#include <optional>

struct udev;
struct udev_monitor;

namespace flashwell {

enum class HotplugEvent { Arrival, Removal };

class CHidMonitor {
public:
    CHidMonitor() = default;
    ~CHidMonitor();
    CHidMonitor(const CHidMonitor&) = delete;
    CHidMonitor& operator=(const CHidMonitor&) = delete;

    // Registers for hidraw events; false when the monitor cannot be created.
    bool Register();
    // The descriptor to watch for readability, or -1.
    int Fd() const;
    // Reads what is pending; true when any hidraw device came or went.
    bool Drain();

private:
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
};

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
