#pragma once
// Fakes for driving the link lifecycle without Qt: its owner, timers and a small
// processor that answers each request the way the real one does.

#include "sonavel/link/frame.h"
#include "sonavel/link/link_lifecycle.h"
#include "sonavel/model/tables.h"
#include "tests/link/recording_transport.h"

#include <map>
#include <string>
#include <vector>

namespace dq5::test {

// Records what the lifecycle tells its owner.
class RecordingObserver : public LinkObserver {
public:
    void LinkChanged(const LinkView& v) override {
        if (labels.empty() || labels.back() != v.Label) {
            labels.push_back(v.Label);
        }
        view = v;
        ++views;
    }
    void SearchStarted() override { ++searches; }
    void TransferFinished(int first, int count, bool write) override {
        transfers.push_back({first, count, write});
    }
    void PresetStored(CheckMode uMode) override { stored.push_back(uMode); }
    void StepDone(CheckMode uMode) override { checks.push_back(uMode); }
    void Message(MessageId id) override { messages.push_back(id); }
    void WrongModel() override { notice = true; }
    void DeviceNumberChanged(const std::string& t) override { deviceId = t; }

    struct Transfer {
        int first, count; // first and last module
        bool write;
    };
    LinkView view;
    int views = 0;
    std::vector<LinkText> labels;
    int searches = 0;
    std::vector<Transfer> transfers;
    std::vector<CheckMode> stored;
    std::vector<CheckMode> checks;
    std::vector<MessageId> messages;
    bool notice = false;
    std::string deviceId;
};

class FakeDriver : public LinkDriver {
public:
    void SetTimer1(bool on) override { timer1 = on; }
    void SetTimer2(bool on) override { timer2 = on; }
    void SetTimer2Interval(int ms) override { interval2 = ms; }
    void SetHoldTimer(bool on) override { hold = on; }
    bool OpenHid(const HidDeviceInfo& d) override {
        hidPath = d.Path;
        return true;
    }
    bool OpenSerial(const std::string& n) override {
        opened.push_back(n);
        return serialOk;
    }
    void CloseSerial() override {}
    void ConnectTcp(const std::string& h, std::uint16_t p) override {
        tcpHost = h;
        tcpPort = p;
        ++connects;
    }
    void CloseTcp() override { ++tcpCloses; }

    bool timer1 = false, timer2 = false, hold = false, serialOk = true;
    int interval2 = 0, connects = 0, tcpCloses = 0;
    std::uint16_t tcpPort = 0;
    std::string tcpHost, hidPath;
    std::vector<std::string> opened;
};

// Value the fake processor holds at module/slot.
inline int SimValue(int module, int slot) {
    return module * 1000 + slot;
}

// A data frame from the processor; the largest module (115 values) fits one packet.
inline std::vector<std::uint8_t> Frame(int module, int slot,
                                       const std::vector<std::uint8_t>& payload) {
    return *BuildPacket(WriteMode, MakeAddr(module, slot), payload);
}

// The reply to one request unit, or nothing.
inline std::vector<std::uint8_t> Reply(std::span<const std::uint8_t> req, bool hid) {
    const std::vector<std::uint8_t> ack = {AckHead, AckCodeBB};
    if (req.size() < 7 || req[0] != FrameHead1) {
        return {};
    }
    const int len = req[2];
    const int mode = req[3];
    const int addr = req[4] * 256 + req[5];
    const auto data = req.subspan(6, static_cast<std::size_t>(len - 4));
    if (mode == WriteMode) {
        return ack;
    }
    if (addr == 7702) {
        return Frame(30, 22, {'Q', 'O', 'R', '-', 'D', 'Q', '5', 1, 2});
    }
    if (addr == 7696 && data.size() == 2) {
        const int v = data[0] + 256 * data[1];
        if (v == 48) {
            return Frame(48, 0, std::vector<std::uint8_t>(12, 0));
        }
        const int m = v % 256;
        const int s = v / 256;
        const int n = SlotCount[static_cast<std::size_t>(m)];
        const int count = hid ? std::min(25, n - s) : n;
        std::vector<std::uint8_t> p;
        for (int i = 0; i < count; ++i) {
            const int x = SimValue(m, s + i);
            p.push_back(static_cast<std::uint8_t>(x & 0xFF));
            p.push_back(static_cast<std::uint8_t>(x >> 8));
        }
        return Frame(m, s, p);
    }
    if (addr == 7680 || addr == 7712) {
        // Appended, not "literal" + string: GCC 12 at -O3 warns (wrongly) that the
        // latter's insert overlaps itself (-Wrestrict).
        std::string name = addr == 7680 ? "A" : "B";
        name += std::to_string(data[0]);
        return Frame(30, addr % 256, std::vector<std::uint8_t>(name.begin(), name.end()));
    }
    // The panel lock holds 0 or 1; a numbered value would read as locked.
    const int v = addr == 7684 ? 0 : SimValue(30, addr % 256);
    return Frame(30, addr % 256,
                 {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)});
}

// A written unit as text: "S <mode> <addr> <value>" or "P <mode> <addr> <data bytes>".
inline std::string Describe(std::span<const std::uint8_t> f) {
    if (f.size() < 7) {
        return "?";
    }
    const int len = f[2];
    // Appended piece by piece, for the same GCC 12 warning as in Reply.
    std::string s = len == 6 ? "S " : "P ";
    s += std::to_string(f[3]);
    s += ' ';
    s += std::to_string(f[4] * 256 + f[5]);
    if (len == 6) {
        s += ' ';
        s += std::to_string(f[6] + 256 * f[7]);
        return s;
    }
    for (int i = 0; i < len - 4; ++i) {
        s += ' ';
        s += std::to_string(f[6 + static_cast<std::size_t>(i)]);
    }
    return s;
}

// The requests of a full read, in order, as Describe writes them.
inline std::vector<std::string> ExpectedFullRead(bool overHid) {
    std::vector<std::string> e;
    for (int m = 0; m <= 25; ++m) {
        const int blocks = overHid ? HidBlockCount(m) : 1;
        for (int b = 0; b < blocks; ++b) {
            e.push_back("S 176 7696 " + std::to_string(m + 256 * 25 * b));
        }
    }
    for (int i = 0; i < 16; ++i) {
        e.push_back("S 176 7680 " + std::to_string(i)); // index, 0: the size of a value frame
    }
    for (int a : {7681, 7682, 7683, 7684, 7685, 7701}) {
        e.push_back("P 176 " + std::to_string(a));
    }
    for (int i = 0; i < 16; ++i) {
        e.push_back("S 176 7712 " + std::to_string(i));
    }
    for (int a : {7713, 7714, 7700, 7704}) {
        e.push_back("P 176 " + std::to_string(a));
    }
    return e;
}

} // namespace dq5::test
