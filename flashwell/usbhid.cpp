/*
 * Wraps HID access behind a backend interface: the hidapi backend lists and opens devices, and
 * CUSBHid keeps one open device, writes output reports to it and runs a reader thread that hands
 * each input report to the handler given at construction. The device is a shared_ptr guarded by
 * m_lock, so OpenHid can swap it while the reader and writers keep their own copies. The reader
 * sleeps on m_wake until reading is enabled, not suspended and a device is present. Shutdown, also
 * run by the destructor, ends and joins the reader.
 */
#include "flashwell/usbhid.h"

#include "flashwell/protocol.h"
#include "flashwell/trace.h"

#include <hidapi.h>

#include <array>
#include <chrono>
#include <cstring>

namespace flashwell {

namespace {

// hidapi leaves a string null when the device does not report it; that becomes an empty string.
std::wstring Wide(const wchar_t* text) {
    return text != nullptr ? std::wstring(text) : std::wstring();
}

class HidapiDevice : public IHidDevice {
public:
    explicit HidapiDevice(hid_device* device) : m_device(device) {}
    // Owns the hidapi handle; destroying the wrapper closes it.
    ~HidapiDevice() override { hid_close(m_device); }
    int SetNonBlocking(bool on) override { return hid_set_nonblocking(m_device, on ? 1 : 0); }
    int Read(std::uint8_t* buffer, std::size_t length, int timeoutMs) override {
        return hid_read_timeout(m_device, buffer, length, timeoutMs);
    }
    int Write(const std::uint8_t* report, std::size_t length) override {
        return hid_write(m_device, report, length);
    }

private:
    hid_device* m_device;
};

class HidapiBackend : public IHidBackend {
public:
    bool Init() override { return hid_init() == 0; }
    std::vector<HidDeviceInfo> Enumerate(unsigned short vendorId,
                                         unsigned short productId) override {
        std::vector<HidDeviceInfo> out;
        // Ids of 0 match any device; each entry is copied out before the list is freed.
        hid_device_info* list = hid_enumerate(vendorId, productId);
        for (hid_device_info* p = list; p != nullptr; p = p->next) {
            HidDeviceInfo info;
            info.vendorId = p->vendor_id;
            info.productId = p->product_id;
            info.path = p->path != nullptr ? p->path : "";
            info.serialNumber = Wide(p->serial_number);
            info.manufacturer = Wide(p->manufacturer_string);
            info.product = Wide(p->product_string);
            info.releaseNumber = p->release_number;
            info.interfaceNumber = p->interface_number;
            out.push_back(std::move(info));
        }
        hid_free_enumeration(list);
        return out;
    }
    std::unique_ptr<IHidDevice> Open(unsigned short vendorId, unsigned short productId) override {
        hid_device* device = hid_open(vendorId, productId, nullptr);
        if (device == nullptr) {
            return nullptr;
        }
        return std::make_unique<HidapiDevice>(device);
    }
};

// Short enough that a pause or shutdown is noticed at once, long enough not to spin.
constexpr int kReadTimeoutMs = 5;

} // namespace

std::unique_ptr<IHidBackend> MakeHidapiBackend() {
    return std::make_unique<HidapiBackend>();
}

CUSBHid::CUSBHid(IHidBackend& backend, ReportHandler onReport)
    : m_backend(backend), m_onReport(std::move(onReport)) {}

CUSBHid::~CUSBHid() {
    Shutdown();
}

bool CUSBHid::ListHidDevices() {
    if (!m_backend.Init()) {
        return false;
    }
    // Every HID device is listed for the trace, so true means some HID device is present, not
    // necessarily the processor.
    const auto devices = m_backend.Enumerate(0, 0);
    for (const auto& d : devices) {
        Trace("Device Found\n  type: %04hx %04hx\n  path: %s\n  serial_number: %ls", d.vendorId,
              d.productId, d.path.c_str(), d.serialNumber.c_str());
        Trace("\n  Manufacturer: %ls\n", d.manufacturer.c_str());
        Trace("  Product:      %ls\n", d.product.c_str());
        Trace("  Release:      %hx\n", d.releaseNumber);
        Trace("  Interface:    %d\n", d.interfaceNumber);
    }
    return !devices.empty();
}

bool CUSBHid::OpenHid(unsigned short vendorId, unsigned short productId) {
    // The backend's unique_ptr becomes shared so the reader and writers can keep the old device
    // alive while it is replaced.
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
    // Wakes a reader waiting for a device; after a failure it just waits again.
    m_wake.notify_all();
    return m_bOpen;
}

// A copy taken under the lock keeps the device alive for the caller's whole read or write.
std::shared_ptr<IHidDevice> CUSBHid::Device() const {
    std::lock_guard lock(m_lock);
    return m_pDevice;
}

void CUSBHid::StartReadThread() {
    if (m_readThread.joinable()) {
        return;
    }
    // Set before the thread starts so its first wait can pass as soon as a device is present.
    m_bReadRun = true;
    m_readThread = std::thread([this] { ReadLoop(); });
}

void CUSBHid::EnableRead() {
    if (HasReadThread()) {
        {
            // Changed under the lock so the reader cannot test its predicate, miss this change and
            // sleep through the notify.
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
    // The reader parks in its wait on its next pass, and IsOpen and IsReading report false.
    m_bReadRun = false;
    m_bOpen = false;
    m_suspended = true;
}

void CUSBHid::WriteReport(const std::uint8_t* report, std::size_t length) {
    if (auto device = Device()) {
        device->Write(report, length); // failures show as a missing acknowledgement
    }
}

void CUSBHid::ReadLoop() {
    // With no device at the start the thread ends for good, so OpenHid must succeed before
    // StartReadThread.
    if (!Device()) {
        m_readerDone = true;
        return;
    }
    std::array<std::uint8_t, kPayloadMax> input{};
    std::array<std::uint8_t, kReportSize> report{};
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
        // Read outside the lock, so a read lasting up to kReadTimeoutMs does not hold up OpenHid
        // or WriteReport.
        auto device = Device();
        const int count = device->Read(input.data(), input.size(), kReadTimeoutMs);
        // The flags are checked again: a report that arrives after DisableRead or StopHid is
        // dropped.
        if (count > 0 && m_bReadRun && !m_suspended) {
            // Byte 0 stays zero and the payload follows from byte 1.
            report[0] = 0;
            std::memcpy(report.data() + 1, input.data(), input.size());
            if (m_onReport) {
                m_onReport(report.data(), report.size());
            }
            // Cleared so a shorter next read leaves none of this report's bytes behind.
            input.fill(0);
            report.fill(0);
        } else if (count < 0) {
            // A failing read returns at once; the short sleep keeps the loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    m_readerDone = true;
}

void CUSBHid::Shutdown(const std::function<void()>& pump) {
    {
        std::lock_guard lock(m_lock);
        // Set under the lock so the reader cannot check its predicate and then miss the notify.
        m_quit = true;
    }
    m_wake.notify_all();
    if (!m_readThread.joinable()) {
        return;
    }
    // Polls m_readerDone rather than joining at once so pump can run; a reader blocked in
    // m_onReport on the caller's thread could not finish otherwise.
    while (!m_readerDone) {
        if (pump) {
            pump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_readThread.join();
}

} // namespace flashwell
