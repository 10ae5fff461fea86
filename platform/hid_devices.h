#pragma once
// HID device listing through hidapi, and the processor's vendor and product ids.

#include <cstdint>
#include <string>
#include <vector>

namespace dq5 {

inline constexpr std::uint16_t Dq5VendorId = 0x1984;
inline constexpr std::uint16_t Dq5ProductId = 0x0419;

struct HidDeviceInfo {
    std::string Path;
    std::uint16_t VendorId = 0;
    std::uint16_t ProductId = 0;
    std::string ProductName;  // UTF-8
    std::string SerialNumber; // UTF-8, may be empty
    std::string Manufacturer = {}; // UTF-8; diagnostics only, like the two below
    std::uint16_t ReleaseNumber = 0;
    int InterfaceNumber = 0;

    bool operator==(const HidDeviceInfo&) const = default;
};

// Opens the hidapi library once; false when it cannot be used.
bool HidInit();

// Every HID device of the processor's vendor, in enumeration order.
std::vector<HidDeviceInfo> EnumerateVendorHid();

// Devices matching the ids (0 matches any), in enumeration order.
std::vector<HidDeviceInfo> EnumerateHid(std::uint16_t vendorId, std::uint16_t productId);

// Product name followed by "Device VID=%.4x PID=%.4x" and, with a serial
// number, " (自定义HID描述符=%s)".
std::string DeviceName(const HidDeviceInfo& dev);

// UTF-8 text of a wide hidapi string; empty for nullptr.
std::string WideToUtf8(const wchar_t* text);

} // namespace dq5
