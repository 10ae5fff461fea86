// The hidapi backend: opening, reading and writing HID devices.
#include "platform/hid_device.h"

#include <hidapi/hidapi.h>

namespace dq5 {

namespace {

// Owns one hidapi handle and closes it in its destructor; copying is deleted so the handle is
// never closed twice.
class HidapiDevice : public IHidDevice {
public:
    explicit HidapiDevice(hid_device* device) : m_device(device) {}
    ~HidapiDevice() override { hid_close(m_device); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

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
    // HidInit runs hid_init only once and keeps the result, so Init and each open can call it
    // freely.
    bool Init() override { return HidInit(); }
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override {
        return EnumerateHid(vendorId, productId);
    }
    // Open and OpenPath start hidapi themselves, so they work even when Init was never called, and
    // give nullptr when it cannot start.
    std::unique_ptr<IHidDevice> Open(std::uint16_t vendorId, std::uint16_t productId) override {
        if (!HidInit()) {
            return nullptr;
        }
        // A null serial number makes hid_open take the first device with these ids.
        hid_device* device = hid_open(vendorId, productId, nullptr);
        return device != nullptr ? std::make_unique<HidapiDevice>(device) : nullptr;
    }
    std::unique_ptr<IHidDevice> OpenPath(const std::string& path) override {
        if (!HidInit()) {
            return nullptr;
        }
        hid_device* device = hid_open_path(path.c_str());
        return device != nullptr ? std::make_unique<HidapiDevice>(device) : nullptr;
    }
};

} // namespace

std::unique_ptr<IHidBackend> MakeHidapiBackend() {
    return std::make_unique<HidapiBackend>();
}

} // namespace dq5
