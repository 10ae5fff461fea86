// CUSBHid: open, reader thread and report writes over the platform HID layer.
#include "flashwell/core/usbhid.h"

#include "flashwell/core/protocol.h"
#include "flashwell/core/trace.h"

#include <array>
#include <chrono>
#include <cstring>

namespace flashwell {

namespace {

// Short enough that a pause or shutdown is noticed at once, long enough not to spin.
constexpr int kReadTimeoutMs = 5;

} // namespace

CUSBHid::CUSBHid(IHidBackend& backend, ReportHandler onReport)
    : m_backend(backend), m_onReport(std::move(onReport)) {}

CUSBHid::~CUSBHid() {
    Shutdown();
}

bool CUSBHid::ListHidDevices() {
    if (!m_backend.Init()) {
        return false;
    }
    const auto devices = m_backend.Enumerate(0, 0);
    for (const auto& d : devices) {
        Trace("Device Found\n  type: %04hx %04hx\n  path: %s\n  serial_number: %s", d.VendorId,
              d.ProductId, d.Path.c_str(), d.SerialNumber.c_str());
        Trace("\n  Manufacturer: %s\n", d.Manufacturer.c_str());
        Trace("  Product:      %s\n", d.ProductName.c_str());
        Trace("  Release:      %hx\n", d.ReleaseNumber);
        Trace("  Interface:    %d\n", d.InterfaceNumber);
    }
    return !devices.empty();
}

bool CUSBHid::OpenHid(unsigned short vendorId, unsigned short productId) {
    std::shared_ptr<IHidDevice> device = m_backend.Open(vendorId, productId);
    if (device) {
        device->SetNonBlocking(true);
        {
            // A reopened device replaces the earlier handle; the reader lets
            // go of the old one after its current read.
            std::lock_guard lock(m_lock);
            m_pDevice = std::move(device);
        }
        m_bOpen = true;
        Trace("open device\n");
    } else {
        m_bOpen = false;
        Trace("unable to open device\n");
    }
    m_wake.notify_all();
    return m_bOpen;
}

std::shared_ptr<IHidDevice> CUSBHid::Device() const {
    std::lock_guard lock(m_lock);
    return m_pDevice;
}

void CUSBHid::StartReadThread() {
    if (m_readThread.joinable()) {
        return;
    }
    m_bReadRun = true;
    m_readThread = std::thread([this] { ReadLoop(); });
}

void CUSBHid::EnableRead() {
    if (HasReadThread()) {
        {
            std::lock_guard lock(m_lock);
            m_bReadRun = true;
        }
        m_wake.notify_all();
    }
}

void CUSBHid::DisableRead() {
    if (HasReadThread()) {
        m_bReadRun = false;
    }
}

void CUSBHid::StopHid() {
    m_bReadRun = false;
    m_bOpen = false;
    m_suspended = true;
}

bool CUSBHid::WriteReport(const std::uint8_t* report, std::size_t length) {
    auto device = Device();
    return device && device->Write(report, length) >= 0;
}

void CUSBHid::ResumeRead() {
    if (!HasReadThread()) {
        StartReadThread();
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_suspended = false;
        m_bReadRun = true;
    }
    m_wake.notify_all();
}

void CUSBHid::ReadLoop() {
    if (!Device()) {
        m_readerDone = true;
        return;
    }
    std::array<std::uint8_t, kPayloadMax> input{};
    std::array<std::uint8_t, kReportSize> report{};
    bool failing = false;
    while (!m_quit) {
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] {
                return m_quit || (m_bReadRun && !m_suspended && m_pDevice != nullptr);
            });
        }
        if (m_quit) {
            break;
        }
        auto device = Device();
        const int count = device->Read(input.data(), input.size(), kReadTimeoutMs);
        if (count >= 0) {
            failing = false;
        }
        // A report from a handle that has since been replaced is dropped.
        if (count > 0 && m_bReadRun && !m_suspended && Device() == device) {
            report[0] = 0;
            std::memcpy(report.data() + 1, input.data(), input.size());
            if (m_onReport) {
                m_onReport(report.data(), report.size());
            }
            input.fill(0);
            report.fill(0);
        } else if (count < 0) {
            if (!failing && m_onReadError && Device() == device) {
                m_onReadError();
            }
            failing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    m_readerDone = true;
}

void CUSBHid::Shutdown() {
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    // The report handler never waits for another thread, so a plain join ends it.
    if (m_readThread.joinable()) {
        m_readThread.join();
    }
    // Ready for another run (a later dialog or session on the same device).
    m_quit = false;
    m_readerDone = false;
    m_suspended = false;
}

} // namespace flashwell
