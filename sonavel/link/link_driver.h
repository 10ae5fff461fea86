#pragma once
// Timers and transports as the link lifecycle drives them: the communications
// form implements them with Qt, tests with fakes.

#include "platform/hid_devices.h"

#include <cstdint>
#include <string>

namespace dq5 {

// The timers' periods in ms (Timer2 runs at 50 or 160 once a processor answered).
inline constexpr int Timer1Interval = 1000;
inline constexpr int Timer2DesignInterval = 100;
inline constexpr int Timer2Interval = 50;
inline constexpr int Timer2TcpInterval = 160;
inline constexpr int HoldTimerInterval = 20;

class LinkDriver {
public:
    virtual ~LinkDriver() = default;
    virtual void SetTimer1(bool on) = 0;
    virtual void SetTimer2(bool on) = 0;
    virtual void SetTimer2Interval(int ms) = 0;
    // Starts Timer2's period over (a request went out between two ticks).
    virtual void RestartTimer2() {}
    virtual void SetHoldTimer(bool on) = 0;
    // Makes `dev` the current HID device (reopening it); false when it cannot be opened.
    virtual bool OpenHid(const HidDeviceInfo& dev) = 0;
    // Closes any open port, opens `name`; false on failure.
    virtual bool OpenSerial(const std::string& name) = 0;
    virtual void CloseSerial() = 0;
    // (Re)connects the TCP client to `host`:`port` without waiting.
    virtual void ConnectTcp(const std::string& host, std::uint16_t port) = 0;
    virtual void CloseTcp() = 0;
    // Waits until what was written has left the serial port and the socket, at most
    // `maxMs` (the program is about to end).
    virtual void FlushWrites(int /*maxMs*/) {}
};

// A driver that does nothing: the lifecycle's stand-in until a real one is attached.
class IdleLinkDriver : public LinkDriver {
public:
    void SetTimer1(bool) override {}
    void SetTimer2(bool) override {}
    void SetTimer2Interval(int) override {}
    void SetHoldTimer(bool) override {}
    bool OpenHid(const HidDeviceInfo&) override { return false; }
    bool OpenSerial(const std::string&) override { return false; }
    void CloseSerial() override {}
    void ConnectTcp(const std::string&, std::uint16_t) override {}
    void CloseTcp() override {}
};

} // namespace dq5
