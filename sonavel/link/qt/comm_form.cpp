// The communications form: Qt timers and transports around the link lifecycle.
#include "sonavel/link/qt/comm_form.h"

#include <algorithm>

namespace dq5 {

namespace {
// Views the array's storage as unsigned bytes without copying. The span lives only as long as the
// QByteArray, which holds because each lambda below passes it straight into the link call.
std::span<const std::uint8_t> Bytes(const QByteArray& a) {
    return {reinterpret_cast<const std::uint8_t*>(a.constData()),
            static_cast<std::size_t>(a.size())};
}
} // namespace

// The link gets its driver, its three transports and its history sink before any timer or
// transport signal is connected, so the first tick or report already finds them set.
TForm3::TForm3(LinkInput& link, QObject* parent) : QObject(parent), link_(link) {
    link_.SetDriver(*this);
    link_.SetTransport(CommType::Hid, &hid_);
    link_.SetTransport(CommType::Serial, &serial_);
    link_.SetTransport(CommType::Tcp, &tcp_);
    link_.SetHistory(this);

    // Timer2 starts at its design interval; the lifecycle sets the working interval through
    // SetTimer2Interval once the device answers (50 ms, or 160 ms over TCP).
    timer1_.setInterval(Timer1Interval);
    timer2_.setInterval(Timer2DesignInterval);
    holdTimer_.setInterval(HoldTimerInterval);
    // The transfer and hold ticks pace the link; keep them on time.
    timer1_.setTimerType(Qt::PreciseTimer);
    timer2_.setTimerType(Qt::PreciseTimer);
    holdTimer_.setTimerType(Qt::PreciseTimer);
    // Each timer only forwards its tick to the link; when a timer runs is decided by the lifecycle
    // through SetTimer1, SetTimer2 and SetHoldTimer.
    connect(&timer1_, &QTimer::timeout, this, [this] { link_.Timer1Timer(); });
    connect(&timer2_, &QTimer::timeout, this, [this] { link_.Timer2Timer(); });
    connect(&holdTimer_, &QTimer::timeout, this, [this] { link_.HoldTimerTimer(); });

    connect(&hid_, &HidTransport::ReportReceived, this,
            [this](const QByteArray& r) { link_.HidCtlDeviceData(Bytes(r)); });
    // The transport's error text is converted to std::string and passed to the link together with
    // the numeric code.
    connect(&hid_, &HidTransport::ReadFailed, this, [this](quint32 code, const QString& msg) {
        link_.HidCtlDeviceDataError(msg.toStdString(), code);
    });
    connect(&serial_, &SerialTransport::DataReceived, this,
            [this](const QByteArray& d) { link_.ComPortRxChar(Bytes(d)); });
    connect(&tcp_, &TcpTransport::ChunkReceived, this,
            [this](const QByteArray& d) { link_.ClientSocket1Read(Bytes(d)); });
    connect(&monitor_, &HidMonitor::DevicesChanged, this, [this] { HidCtlDeviceChange(); });
}

// Timers and the hot-plug monitor stop first, so no tick or device change reaches the link while
// the driver and transports are being detached from it.
TForm3::~TForm3() {
    timer1_.stop();
    timer2_.stop();
    holdTimer_.stop();
    monitor_.Stop();
    link_.DetachDriver();
    // The transports go with the form: later frames are dropped, not written to them.
    link_.SetTransport(CommType::Hid, nullptr);
    link_.SetTransport(CommType::Serial, nullptr);
    link_.SetTransport(CommType::Tcp, nullptr);
    link_.SetHistory(nullptr);
}

void TForm3::StartHidWatch(int pollMs) {
    monitor_.Start(pollMs);
    HidCtlDeviceChange();
}

// Compares the link's previous device list with a fresh enumeration using HidDeviceInfo equality.
// Each device that disappeared is logged, and if it is the open one the HID transport is closed
// before the link receives the new list.
void TForm3::HidCtlDeviceChange() {
    const std::vector<HidDeviceInfo> now = EnumerateVendorHid();
    for (const HidDeviceInfo& old : link_.DevList()) {
        if (std::find(now.begin(), now.end(), old) == now.end()) {
            AddToHistory("Removal of " + DeviceName(old));
            if (hid_.IsOpen() && hid_.Device().Path == old.Path) {
                hid_.Close();
            }
        }
    }
    link_.HidCtlDeviceChange(now);
}

// Each line is kept in the history list and also emitted, so an attached view can append it as it
// arrives.
void TForm3::AddToHistory(std::string_view line) {
    const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    history_ << text;
    emit HistoryAdded(text);
}

namespace {
// Enabling a running timer leaves its phase alone.
void Enable(QTimer& t, bool on) {
    if (!on) {
        t.stop();
    } else if (!t.isActive()) {
        t.start();
    }
}
} // namespace

void TForm3::SetTimer1(bool on) {
    Enable(timer1_, on);
}
void TForm3::SetTimer2(bool on) {
    Enable(timer2_, on);
}
void TForm3::SetTimer2Interval(int ms) {
    timer2_.setInterval(ms);
}
// Only an active timer is restarted; start() on a stopped one would switch it on, which is left to
// SetTimer2.
void TForm3::RestartTimer2() {
    if (timer2_.isActive()) {
        timer2_.start();
    }
}
void TForm3::SetHoldTimer(bool on) {
    Enable(holdTimer_, on);
}

bool TForm3::OpenHid(const HidDeviceInfo& dev) {
    // HidTransport::Open returns early when the same path is already open, so closing first forces
    // a real reopen.
    hid_.Close(); // a replugged device may come back at the same path
    return hid_.Open(dev);
}

bool TForm3::OpenSerial(const std::string& name) {
    return serial_.Open(QString::fromStdString(name));
}
void TForm3::CloseSerial() {
    serial_.Close();
}

void TForm3::ConnectTcp(const std::string& host, std::uint16_t port) {
    tcp_.Connect(QString::fromStdString(host), port);
}

void TForm3::CloseTcp() {
    tcp_.Close();
}

// Both serial and TCP are flushed with the same bound, whichever one carries the link.
void TForm3::FlushWrites(int maxMs) {
    serial_.Flush(maxMs);
    tcp_.Flush(maxMs);
}

} // namespace dq5
