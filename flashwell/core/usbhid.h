#pragma once

// HID access to the processor: open by vendor and product id, a reader thread
// that hands each input report on, and 65-byte output reports.

#include "flashwell/core/command.h"
#include "platform/hid_device.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace flashwell {

// The platform layer's device seam; tests put fakes in place of hidapi.
using dq5::HidDeviceInfo;
using dq5::IHidBackend;
using dq5::IHidDevice;
using dq5::MakeHidapiBackend;

class CUSBHid : public IHidWriter {
public:
    using ReportHandler = std::function<void(const std::uint8_t* report, std::size_t length)>;

    CUSBHid(IHidBackend& backend, ReportHandler onReport);
    ~CUSBHid() override;
    CUSBHid(const CUSBHid&) = delete;
    CUSBHid& operator=(const CUSBHid&) = delete;

    bool ListHidDevices();
    bool OpenHid(unsigned short vendorId, unsigned short productId);
    void StartReadThread();
    void EnableRead();
    void DisableRead();
    // Stops reading and suspends the reader; the handle stays open.
    void StopHid();
    bool IsOpen() const override { return m_bOpen; }
    bool WriteReport(const std::uint8_t* report, std::size_t length) override;
    // After StopHid: reading starts again (the processor came back).
    void ResumeRead();
    // Called on the reader thread when a read fails after one that did not.
    void SetReadErrorHandler(std::function<void()> onError) { m_onReadError = std::move(onError); }

    bool HasReadThread() const { return m_readThread.joinable(); }
    bool IsReading() const { return m_bReadRun && !m_suspended && HasReadThread(); }

    // Ends the reader and waits for it; the device can be read again later.
    void Shutdown();

private:
    void ReadLoop();
    std::shared_ptr<IHidDevice> Device() const;

    IHidBackend& m_backend;
    ReportHandler m_onReport;
    std::function<void()> m_onReadError;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::shared_ptr<IHidDevice> m_pDevice;
    std::atomic<bool> m_bReadRun{false};
    std::atomic<bool> m_bOpen{false};
    std::atomic<bool> m_suspended{false};
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_readerDone{false};
    std::thread m_readThread;
};

} // namespace flashwell
