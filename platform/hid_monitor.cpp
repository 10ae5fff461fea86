// The hot-plug monitor: udev events on hidraw plus a slow enumeration poll.
#include "platform/hid_monitor.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace dq5 {

HidMonitor::HidMonitor(Enumerator enumerate, QObject* parent)
    : QObject(parent), enumerate_(std::move(enumerate)) {
    // A coarse timer is enough for the slow fallback poll.
    poll_.setTimerType(Qt::CoarseTimer);
    connect(&poll_, &QTimer::timeout, this, &HidMonitor::Check);
    // Each udev event restarts this single-shot timer, so a burst of events gives one Check 200 ms
    // after the last.
    settle_.setSingleShot(true);
    settle_.setInterval(200);
    connect(&settle_, &QTimer::timeout, this, &HidMonitor::Check);
}

HidMonitor::~HidMonitor() {
    Stop();
}

void HidMonitor::Start(int pollMs) {
    // Stopping first means a repeated Start releases the earlier udev objects and timers.
    Stop();
    // The baseline list, so Check only signals changes made after Start.
    last_ = enumerate_();
    udev_ = udev_new();
    if (udev_ != nullptr) {
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (monitor_ != nullptr &&
            (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
             udev_monitor_enable_receiving(monitor_) < 0)) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
        if (monitor_ != nullptr) {
            notifier_ =
                new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &HidMonitor::OnUdevEvent);
        }
    }
    if (pollMs > 0) {
        poll_.start(pollMs);
    }
}

void HidMonitor::Stop() {
    poll_.stop();
    settle_.stop();
    // The notifier goes before the monitor whose descriptor it watches.
    delete notifier_;
    notifier_ = nullptr;
    if (monitor_ != nullptr) {
        udev_monitor_unref(monitor_);
        monitor_ = nullptr;
    }
    if (udev_ != nullptr) {
        udev_unref(udev_);
        udev_ = nullptr;
    }
}

void HidMonitor::OnUdevEvent() {
    // Drain the event; which node changed does not matter, a fresh list is taken.
    if (udev_device* dev = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(dev);
    }
    settle_.start();
}

void HidMonitor::Check() {
    auto now = enumerate_();
    // The whole lists are compared with the defaulted operator==, so any field change or
    // reordering emits DevicesChanged.
    if (now == last_) {
        return;
    }
    last_ = std::move(now);
    emit DevicesChanged();
}

} // namespace dq5
