#pragma once
// The processor's HID interface through hidapi. A reader thread waits for input
// reports and hands each one to the owning thread with a queued call, so the
// link sees every report on its own thread.

#include "platform/hid_device.h"
#include "sonavel/link/transport.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace dq5 {

class HidTransport : public QObject, public Transport {
    Q_OBJECT
public:
    explicit HidTransport(QObject* parent = nullptr);
    ~HidTransport() override;

    // Opens the device at `dev.Path` (closing any other); false on failure.
    bool Open(const HidDeviceInfo& dev);
    void Close();
    const HidDeviceInfo& Device() const { return device_; }

    bool IsOpen() const override;
    WriteStatus WriteBytes(std::span<const std::uint8_t> bytes) override;
    WriteStatus WriteReport(std::span<const std::uint8_t> report) override;

signals:
    // One input report without its id byte (64 bytes).
    void ReportReceived(const QByteArray& data);
    // A failed read; the reader stops until the device is opened again.
    void ReadFailed(quint32 code, const QString& message);

private:
    void ReadLoop(IHidDevice* dev, unsigned generation);
    void StopReader();

    std::unique_ptr<IHidBackend> backend_;
    std::unique_ptr<IHidDevice> dev_;
    HidDeviceInfo device_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned> generation_{0};
    std::mutex writeLock_;
};

} // namespace dq5
