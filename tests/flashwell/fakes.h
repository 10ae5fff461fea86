/*
 * Stands in for the HID layer and the dialog. RecordingWriter and RecordingDialog capture what the
 * command code sends, FakeHidDevice plays a device whose input the test or an onWrite handler
 * pushes in, and FakeHidBackend enumerates and hands out that device. Plug creates the device and
 * keeps it for the next open, which takes ownership while the test holds a raw pointer. A
 * FakeHidDevice's mutex guards its input, writes and unplugged flag across the reader thread and
 * the test, and onWrite runs under that lock. Ack, Resend, TextReply and AsInput build the reports
 * the tests push or feed to OnReceive.
 */
#pragma once

// Test doubles for the HID layer and the dialog.

#include "flashwell/core/command.h"
#include "flashwell/core/usbhid.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace flashwell::test {

// Records every output report.
class RecordingWriter : public IHidWriter {
public:
    bool IsOpen() const override { return open; }
    // The report is recorded even when failWrites makes the write report failure.
    bool WriteReport(const std::uint8_t* report, std::size_t length) override {
        writes.emplace_back(report, report + length);
        return !failWrites;
    }
    bool failWrites = false;
    bool open = true;
    std::vector<std::vector<std::uint8_t>> writes;
};

// Records the messages and runs an optional handler, like the dialog would.
class RecordingDialog : public IDialogMessages {
public:
    // The handler runs after the lock is released, so a handler that sends another message does
    // not lock the non-recursive mutex twice.
    void SendHidMessage(unsigned message) override {
        {
            std::lock_guard lock(mutex);
            messages.push_back(message);
        }
        if (onMessage) {
            onMessage(message);
        }
    }
    // Returns a copy, so the test can inspect it while another thread keeps appending.
    std::vector<unsigned> Messages() {
        std::lock_guard lock(mutex);
        return messages;
    }
    std::function<void(unsigned)> onMessage;
    std::mutex mutex;
    std::vector<unsigned> messages;
};

// A device whose input reports the test pushes in.
class FakeHidDevice : public IHidDevice {
public:
    int SetNonBlocking(bool on) override {
        nonBlocking = on;
        return 0;
    }
    // Returns -1 once unplugged, 0 when no input arrives within timeoutMs, and otherwise up to
    // length bytes of the oldest pushed report.
    int Read(std::uint8_t* buffer, std::size_t length, int timeoutMs) override {
        std::unique_lock lock(mutex);
        if (unplugged) {
            return -1;
        }
        wake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                      [this] { return !input.empty(); });
        if (input.empty()) {
            return 0;
        }
        const auto report = input.front();
        input.pop_front();
        const std::size_t count = std::min(length, report.size());
        std::copy_n(report.begin(), count, buffer);
        return static_cast<int>(count);
    }
    int Write(const std::uint8_t* report, std::size_t length) override {
        {
            std::lock_guard lock(mutex);
            if (unplugged) {
                return -1;
            }
            writes.emplace_back(report, report + length);
            // onWrite runs with the lock held; calling Push from it would lock the mutex again and
            // deadlock, hence PushLocked.
            if (onWrite) {
                onWrite(*this, writes.back());
            }
        }
        // Notifying after the lock is released wakes a Read that is waiting for a reply onWrite
        // has just pushed.
        wake.notify_all();
        return static_cast<int>(length);
    }
    void Push(std::array<std::uint8_t, 64> report) {
        {
            std::lock_guard lock(mutex);
            input.push_back(report);
        }
        wake.notify_all();
    }
    // Called with the lock held; may push replies through PushLocked.
    void PushLocked(std::array<std::uint8_t, 64> report) { input.push_back(report); }
    std::size_t WriteCount() {
        std::lock_guard lock(mutex);
        return writes.size();
    }

    // Pulled out: every read and write fails, as hidapi's do.
    void Unplug() {
        {
            std::lock_guard lock(mutex);
            unplugged = true;
        }
        // A Read already waiting keeps waiting for input or its timeout, since its wait checks
        // only the input; the next Read then returns -1.
        wake.notify_all();
    }

    bool nonBlocking = false;
    bool unplugged = false;
    std::function<void(FakeHidDevice&, const std::vector<std::uint8_t>&)> onWrite;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::array<std::uint8_t, 64>> input;
    std::vector<std::vector<std::uint8_t>> writes;
};

class FakeHidBackend : public IHidBackend {
public:
    bool Init() override { return initOk; }
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override {
        std::vector<HidDeviceInfo> out;
        if (present) {
            HidDeviceInfo info;
            info.VendorId = 0x1984;
            info.ProductId = 0x0419;
            info.Path = "fake";
            out.push_back(info);
        }
        return out;
    }
    // The path is ignored, so opening by path behaves like opening by ids.
    std::unique_ptr<IHidDevice> OpenPath(const std::string&) override { return Open(0, 0); }
    std::unique_ptr<IHidDevice> Open(std::uint16_t, std::uint16_t) override {
        // Each Plug serves one open: once the device has been moved out, another Open without a
        // new Plug returns nullptr.
        if (!present || !next) {
            return nullptr;
        }
        auto device = std::move(next);
        next.reset();
        return device;
    }
    // Hands out `device` on the next open; the test keeps a raw pointer.
    FakeHidDevice* Plug() {
        present = true;
        next = std::make_unique<FakeHidDevice>();
        return next.get();
    }
    bool initOk = true;
    bool present = false;
    std::unique_ptr<FakeHidDevice> next;
};

// Aggregate initialisation zero-fills the other 62 bytes; Resend differs from Ack only in its
// second byte.
inline std::array<std::uint8_t, 64> Ack() {
    return {0xEE, 0xBB};
}
inline std::array<std::uint8_t, 64> Resend() {
    return {0xEE, 0xAA};
}
inline std::array<std::uint8_t, 64> TextReply(std::string_view text) {
    std::array<std::uint8_t, 64> out{};
    // Text longer than 64 bytes is cut off, and shorter text is padded with zeros.
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 64), out.begin());
    return out;
}
// As the reader hands it on: report id 0 in front.
inline std::array<std::uint8_t, 65> AsInput(const std::array<std::uint8_t, 64>& report) {
    // Byte 0 stays zero as the report id, and the 64 report bytes follow at indexes 1 to 64.
    std::array<std::uint8_t, 65> out{};
    std::copy(report.begin(), report.end(), out.begin() + 1);
    return out;
}

} // namespace flashwell::test
