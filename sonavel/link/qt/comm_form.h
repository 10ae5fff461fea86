#pragma once
// TForm3, the communications form: the three transports, the HID hot-plug
// monitor, the timers Timer1 (search), Timer2 (transfer steps) and HoldTimer
// (send queue and keep-alive) and the history list, driving a link lifecycle.

#include "platform/hid_monitor.h"
#include "sonavel/link/link_input.h"
#include "sonavel/link/qt/hid_transport.h"
#include "sonavel/link/qt/serial_transport.h"
#include "sonavel/link/qt/tcp_transport.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace dq5 {

class TForm3 : public QObject, public LinkDriver, public HistorySink {
    Q_OBJECT
public:
    // Becomes the link's driver and hands it the transports; the link must
    // outlive the form.
    explicit TForm3(LinkInput& link, QObject* parent = nullptr);
    ~TForm3() override;

    // Starts watching HID devices and reports the current ones once, which
    // starts a link by itself (HID when the processor is plugged in, else the
    // serial ports and TCP). `pollMs` paces the fallback enumeration.
    void StartHidWatch(int pollMs = 2000);
    // One enumeration now, as a device change does.
    void HidCtlDeviceChange();

    // HistoryListBox.
    void AddToHistory(std::string_view line) override;
    const QStringList& History() const { return history_; }
    void ClearHistory() { history_.clear(); }

    // LinkDriver.
    void SetTimer1(bool on) override;
    void SetTimer2(bool on) override;
    void SetTimer2Interval(int ms) override;
    void RestartTimer2() override;
    void SetHoldTimer(bool on) override;
    bool OpenHid(const HidDeviceInfo& dev) override;
    bool OpenSerial(const std::string& name) override;
    void CloseSerial() override;
    void ConnectTcp(const std::string& host, std::uint16_t port) override;
    void CloseTcp() override;
    void FlushWrites(int maxMs) override;

    HidTransport& Hid() { return hid_; }
    SerialTransport& Serial() { return serial_; }
    TcpTransport& Tcp() { return tcp_; }

signals:
    void HistoryAdded(const QString& line);

private:
    HidTransport hid_;
    SerialTransport serial_;
    TcpTransport tcp_;
    HidMonitor monitor_;
    QTimer timer1_;
    QTimer timer2_;
    QTimer holdTimer_;
    QStringList history_;
    LinkInput& link_;
};

} // namespace dq5
