#pragma once
// Tells when the set of the processor vendor's HID devices changes: a libudev
// monitor on hidraw where a udev daemon sends events, and a slow enumeration
// poll for places without one (containers, simulated devices).

#include "platform/hid_devices.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace dq5 {

class HidMonitor : public QObject {
    Q_OBJECT
public:
    using Enumerator = std::function<std::vector<HidDeviceInfo>()>;

    explicit HidMonitor(Enumerator enumerate = EnumerateVendorHid, QObject* parent = nullptr);
    ~HidMonitor() override;

    // Starts listening; the current list counts as known (no signal for it).
    void Start(int pollMs = 2000);
    void Stop();

    bool HasUdev() const { return monitor_ != nullptr; }
    const std::vector<HidDeviceInfo>& Devices() const { return last_; }

    // Enumerates now and signals when the list differs from the last one.
    void Check();

signals:
    void DevicesChanged();

private:
    void OnUdevEvent();

    Enumerator enumerate_;
    std::vector<HidDeviceInfo> last_;
    QTimer poll_;
    QTimer settle_; // udev reports the node before it is usable
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace dq5
