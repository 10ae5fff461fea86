#pragma once
// One open HID device and the backend that lists and opens devices: the seam
// between the programs and hidapi, so tests can put fakes in its place.

#include "platform/hid_devices.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dq5 {

class IHidDevice {
public:
    virtual ~IHidDevice() = default;
    virtual int SetNonBlocking(bool on) = 0;
    // Bytes read, 0 when nothing arrived within timeoutMs, negative on failure
    // (errno tells why; an unplugged device fails every read).
    virtual int Read(std::uint8_t* buffer, std::size_t length, int timeoutMs) = 0;
    // Bytes written, negative on failure (errno tells why).
    virtual int Write(const std::uint8_t* report, std::size_t length) = 0;
};

class IHidBackend {
public:
    virtual ~IHidBackend() = default;
    virtual bool Init() = 0;
    // Devices matching the ids; 0 matches any.
    virtual std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId,
                                                 std::uint16_t productId) = 0;
    // The first device with these ids, or none.
    virtual std::unique_ptr<IHidDevice> Open(std::uint16_t vendorId, std::uint16_t productId) = 0;
    // The device at a path from Enumerate, or none.
    virtual std::unique_ptr<IHidDevice> OpenPath(const std::string& path) = 0;
};

// The real backend, through hidapi.
std::unique_ptr<IHidBackend> MakeHidapiBackend();

} // namespace dq5
