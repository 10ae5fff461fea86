#pragma once
// LinkInput: what the transport layer hands the link (driver, ticks, received bytes, HID list).

#include "platform/hid_devices.h"
#include "sonavel/link/link_driver.h"
#include "sonavel/link/transport.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dq5 {

class LinkInput {
public:
    virtual ~LinkInput() = default;

    // The timers and transports the link drives; an idle driver until one is set.
    virtual void SetDriver(LinkDriver& driver) = 0;
    virtual void DetachDriver() = 0;
    // Where frames of `type` go (nullptr: dropped) and where their trace lines go.
    virtual void SetTransport(CommType type, Transport* transport) = 0;
    virtual void SetHistory(HistorySink* history) = 0;

    // Timer1 (search), Timer2 (transfer steps) and HoldTimer (queue and keep-alive).
    virtual void Timer1Timer() = 0;
    virtual void Timer2Timer() = 0;
    virtual void HoldTimerTimer() = 0;

    // Received: serial bytes, a TCP chunk, a HID input report, a failed HID read.
    virtual void ComPortRxChar(std::span<const std::uint8_t> bytes) = 0;
    virtual void ClientSocket1Read(std::span<const std::uint8_t> chunk) = 0;
    virtual void HidCtlDeviceData(std::span<const std::uint8_t> report) = 0;
    virtual void HidCtlDeviceDataError(std::string_view message, std::uint32_t code) = 0;

    // The vendor's HID devices after a change (and once at start), and the list
    // reported last, so that the caller can tell which devices went away.
    virtual void HidCtlDeviceChange(const std::vector<HidDeviceInfo>& devices) = 0;
    virtual const std::vector<HidDeviceInfo>& DevList() const = 0;
};

} // namespace dq5
