#pragma once

// HID access to the processor: open by vendor and product id, a reader thread
// that hands each input report on, and 65-byte output reports.

#include "flashwell/command.h"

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

// Platform layer, so tests can put a fake device in place of hidapi.
class IHidDevice {
public:
    virtual ~IHidDevice() = default;
    virtual int SetNonBlocking(bool on) = 0;
    // Bytes read, 0 when nothing arrived within timeoutMs, negative on failure.
    virtual int Read(std::uint8_t* buffer, std::size_t length, int timeoutMs) = 0;
    virtual int Write(const std::uint8_t* report, std::size_t length) = 0;
};

struct HidDeviceInfo {
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    std::string path;
    std::wstring serialNumber;
    std::wstring manufacturer;
    std::wstring product;
    unsigned short releaseNumber = 0;
    int interfaceNumber = 0;
};

class IHidBackend {
public:
    virtual ~IHidBackend() = default;
    virtual bool Init() = 0;
    virtual std::vector<HidDeviceInfo> Enumerate(unsigned short vendorId,
                                                 unsigned short productId) = 0;
    virtual std::unique_ptr<IHidDevice> Open(unsigned short vendorId, unsigned short productId) = 0;
};

std::unique_ptr<IHidBackend> MakeHidapiBackend();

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
    void WriteReport(const std::uint8_t* report, std::size_t length) override;

    bool HasReadThread() const { return m_readThread.joinable(); }
    bool IsReading() const { return m_bReadRun && !m_suspended && HasReadThread(); }

    // Ends the reader. `pump` runs while waiting, so a reader that is
    // delivering a message to the caller's thread can finish.
    void Shutdown(const std::function<void()>& pump = {});

private:
    void ReadLoop();
    std::shared_ptr<IHidDevice> Device() const;

    IHidBackend& m_backend;
    ReportHandler m_onReport;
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
