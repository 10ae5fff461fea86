#include "tools/dq5ctl/ctl_flash.h"

#include "flashwell/command.h"
#include "flashwell/imagefile.h"
#include "flashwell/protocol.h"
#include "flashwell/usbhid.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace dq5::ctl {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The reader thread's news; read by the send loop.
class Messages : public flashwell::IDialogMessages {
public:
    void SendHidMessage(unsigned message) override {
        switch (message) {
        case flashwell::WM_HID_READY:
            ready = true;
            break;
        case flashwell::WM_HID_RESEND:
            resend = true;
            break;
        case flashwell::WM_HID_ERROR:
            error = true;
            break;
        default:
            break;
        }
    }
    std::atomic<bool> ready{false};
    std::atomic<bool> resend{false};
    std::atomic<bool> error{false};
};

class Updater {
public:
    Updater() : backend_(flashwell::MakeHidapiBackend()) {
        backend_->Init();
        cmd_.SetDialog(&msgs_);
    }
    ~Updater() { Close(); }

    bool Open() {
        Close();
        hid_ = std::make_unique<flashwell::CUSBHid>(
            *backend_, [this](const std::uint8_t* r, std::size_t n) { cmd_.OnReceive(r, n); });
        cmd_.SetDevice(hid_.get());
        if (!hid_->OpenHid(flashwell::kVendorId, flashwell::kProductId)) {
            return false;
        }
        hid_->StartReadThread();
        hid_->EnableRead();
        return true;
    }

    void Close() {
        if (hid_) {
            hid_->Shutdown();
            cmd_.SetDevice(nullptr);
            hid_.reset();
        }
    }

    // Sends queued reports on a 1 ms tick until `done` or `timeout`.
    bool Run(const std::function<bool()>& done, std::chrono::milliseconds timeout,
             const std::function<void(int)>& progress = {}) {
        const auto end = Clock::now() + timeout;
        while (!done()) {
            if (msgs_.error || Clock::now() > end) {
                return false;
            }
            if (msgs_.resend.exchange(false)) {
                cmd_.QueueImage(flashwell::g_nCurrentPos);
            }
            if (const auto pos = cmd_.SendTick(); pos && progress) {
                progress(*pos);
            }
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Version request answered with a text reply.
    bool Connect() {
        msgs_.ready = false;
        flashwell::g_bConnected = false;
        cmd_.QueueCommand(flashwell::kCmdReadCoreVersions);
        return Run([this] { return msgs_.ready.load(); }, 5s);
    }

    // A single command, acknowledged.
    bool Command(int code) {
        if (!cmd_.QueueCommand(code)) {
            return false;
        }
        return Run([this] { return cmd_.Queue().GetCount() == 0; }, 5s);
    }

    flashwell::CCommand cmd_;
    Messages msgs_;

private:
    std::unique_ptr<flashwell::IHidBackend> backend_;
    std::unique_ptr<flashwell::CUSBHid> hid_;
};

int Fail(const char* text, int code) {
    std::fprintf(stderr, "dq5ctl: %s\n", text);
    return code;
}

} // namespace

int CmdFlash(const TransportChoice& t, const QStringList& args) {
    QString image;
    bool prepare = false;
    bool jump = false;
    for (const QString& a : args) {
        if (a == "--prepare") {
            prepare = true;
        } else if (a == "--jump") {
            jump = true;
        } else if (image.isEmpty() && !a.startsWith("--")) {
            image = a;
        } else {
            return Fail("flash IMAGE.bin [--prepare] [--jump]", ExitUsage);
        }
    }
    if (image.isEmpty()) {
        return Fail("flash IMAGE.bin [--prepare] [--jump]", ExitUsage);
    }
    if (t.Only && *t.Only != CommType::Hid) {
        return Fail("the firmware update works over USB HID only", ExitUsage);
    }
    const auto loaded = flashwell::LoadImageFile(image.toStdString());
    switch (loaded.error) {
    case flashwell::ImageLoadError::None:
        break;
    case flashwell::ImageLoadError::TooLarge:
        return Fail("image larger than 10 MiB", ExitFile);
    case flashwell::ImageLoadError::CannotOpen:
        return Fail("File not find!", ExitFile);
    case flashwell::ImageLoadError::ReadFailed:
        return Fail("image could not be read completely", ExitFile);
    }

    flashwell::ResetLinkState();
    Updater u;
    if (!u.Open()) {
        return Fail("no processor on USB HID", ExitLink);
    }
    if (!u.Connect()) {
        return Fail("no answer to the version request", ExitLink);
    }
    std::fprintf(stderr, "dq5ctl: kernel version %s\n",
                 flashwell::KernelVersionText(flashwell::ReplyText()).c_str());
    if (prepare) {
        if (!u.Command(flashwell::kCmdUpdateStart)) {
            return Fail("update start not acknowledged", ExitLink);
        }
        // The processor restarts into its update mode: open it again.
        u.Close();
        bool again = false;
        for (int i = 0; i < 10 && !again; ++i) {
            std::this_thread::sleep_for(1s);
            again = u.Open();
        }
        if (!again || !u.Connect()) {
            return Fail("processor not back in update mode", ExitLink);
        }
    }

    u.cmd_.SetImage(loaded.bytes);
    flashwell::g_nImageSize = static_cast<std::uint32_t>(loaded.bytes->size());
    if (!u.cmd_.QueueImage(0)) {
        return Fail("image could not be queued", ExitLink);
    }
    const bool tty = ::isatty(STDERR_FILENO) == 1;
    const int total = std::max<int>(1, flashwell::g_nTotalPackets);
    int shown = -1;
    const bool sent =
        u.Run([&] { return u.cmd_.Queue().GetCount() == 0; }, 600s,
              [&](int pos) {
                  const int pct = std::min(100, (pos + 1) * 100 / total);
                  if (tty && pct != shown) {
                      shown = pct;
                      std::fprintf(
                          stderr, "\r[%-30s] %d%%",
                          std::string(static_cast<std::size_t>(pct * 30 / 100), '#').c_str(), pct);
                  }
              });
    if (tty && shown >= 0) {
        std::fprintf(stderr, "\n");
    }
    if (!sent) {
        return Fail("update given up: the processor stopped answering", ExitLink);
    }
    if (jump && !u.Command(flashwell::kCmdUpdateJumpApp)) {
        return Fail("jump not acknowledged", ExitLink);
    }
    return ExitOk;
}

} // namespace dq5::ctl
