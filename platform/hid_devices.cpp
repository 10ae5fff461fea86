// The HID device list through hidapi.
#include "platform/hid_devices.h"

#include <hidapi/hidapi.h>

#include <cstdio>
#include <type_traits>

namespace dq5 {

bool HidInit() {
    // The function-local static runs hid_init only on the first call and keeps its result, so a
    // failed start is never retried.
    static const bool ok = hid_init() == 0;
    return ok;
}

std::string WideToUtf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (; *text != 0; ++text) {
        // Converting through the unsigned form of wchar_t first stops a signed wchar_t from
        // sign-extending into a huge value.
        const auto c =
            static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(*text));
        // One byte below 0x80, then two, three or four bytes; for example U+00E9 gives 0xC3 0xA9.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<HidDeviceInfo> EnumerateHid(std::uint16_t vendorId, std::uint16_t productId) {
    std::vector<HidDeviceInfo> list;
    if (!HidInit()) {
        return list;
    }
    // Strings are copied out as UTF-8 before hid_free_enumeration releases the list.
    hid_device_info* all = hid_enumerate(vendorId, productId);
    for (hid_device_info* d = all; d != nullptr; d = d->next) {
        HidDeviceInfo info;
        info.Path = d->path != nullptr ? d->path : "";
        info.VendorId = d->vendor_id;
        info.ProductId = d->product_id;
        info.ProductName = WideToUtf8(d->product_string);
        info.SerialNumber = WideToUtf8(d->serial_number);
        info.Manufacturer = WideToUtf8(d->manufacturer_string);
        info.ReleaseNumber = d->release_number;
        info.InterfaceNumber = d->interface_number;
        list.push_back(std::move(info));
    }
    hid_free_enumeration(all);
    return list;
}

std::vector<HidDeviceInfo> EnumerateVendorHid() {
    // Enumerated in full and filtered here: some hidapi builds ignore a
    // vendor-only filter.
    auto list = EnumerateHid(0, 0);
    // erase_if keeps the remaining devices in enumeration order.
    std::erase_if(list, [](const HidDeviceInfo& d) { return d.VendorId != Dq5VendorId; });
    return list;
}
std::string DeviceName(const HidDeviceInfo& dev) {
    char ids[48];
    // %.4x pads each id to four hex digits, so the text always fits in ids; the product name is
    // joined to it with no space.
    std::snprintf(ids, sizeof ids, "Device VID=%.4x PID=%.4x", static_cast<unsigned>(dev.VendorId),
                  static_cast<unsigned>(dev.ProductId));
    std::string name = dev.ProductName + ids;
    // The suffix is added only when a serial number is present.
    if (!dev.SerialNumber.empty()) {
        name += " (自定义HID描述符=" + dev.SerialNumber + ")";
    }
    return name;
}

} // namespace dq5
