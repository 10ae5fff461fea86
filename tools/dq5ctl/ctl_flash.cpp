// `dq5ctl flash`: drives Flashwell's update session over USB HID, without a window.
#include "tools/dq5ctl/ctl_flash.h"

#include "flashwell/core/image_file.h"
#include "flashwell/core/protocol.h"
#include "flashwell/core/update_session.h"
#include "flashwell/core/usbhid.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace dq5::ctl {

namespace {

using namespace std::chrono_literals;

// Without an answer for this long the processor is taken as gone. The
// processor answers every report at once, so a few seconds is generous.
constexpr auto kSilenceLimit = 5s;

// Holds the flashwell objects one update needs. Members are constructed in declaration order:
// cmd_, then backend_, then hid_ (which dereferences backend_ and hands incoming reports to cmd_),
// then session_ (which uses both cmd_ and hid_). Reordering the fields would break this.
class Updater {
public:
    Updater()
        : backend_(flashwell::MakeHidapiBackend()),
          hid_(*backend_, [this](const std::uint8_t* r, std::size_t n) { cmd_.OnReceive(r, n); }),
          session_(cmd_, hid_) {
        // The backend is initialised before cmd_ is given hid_ as its device.
        backend_->Init();
        cmd_.SetDevice(&hid_);
    }

    bool Open() { return session_.OpenDevice(); }

    // Version request answered with a text reply.
    flashwell::FailReason Connect() {
        // Link state is reset before the version request. Run then continues until the session
        // reports Connected, or until kSilenceLimit passes without an answer.
        flashwell::ResetLinkState();
        session_.AskVersion();
        return session_.Run(
            [this] { return session_.State() == flashwell::UpdateState::Connected; },
            kSilenceLimit);
    }

    // A single command, acknowledged.
    flashwell::FailReason Command(int code) {
        // A command that cannot be sent counts as DeviceLost. Otherwise it counts as acknowledged
        // once cmd_'s queue is empty.
        if (!session_.SingleCommand(code)) {
            return flashwell::FailReason::DeviceLost;
        }
        return session_.Run([this] { return cmd_.Queue().GetCount() == 0; }, kSilenceLimit);
    }

    void Reopen() { session_.Reset(); }

    flashwell::CCommand cmd_;
    std::unique_ptr<flashwell::IHidBackend> backend_;
    flashwell::CUSBHid hid_;
    flashwell::CUpdateSession session_;
};

int Fail(const std::string& text, int code) {
    std::fprintf(stderr, "dq5ctl: %s\n", text.c_str());
    return code;
}

// Turns a FailReason into the text after "failed: ". None is not a failure and falls through to
// "unknown".
const char* Why(flashwell::FailReason reason) {
    switch (reason) {
    case flashwell::FailReason::ErrorReply:
        return "the processor answered with an error";
    case flashwell::FailReason::DeviceLost:
        return "the device was removed (reads or writes fail)";
    case flashwell::FailReason::NoAnswer:
        return "the processor stopped answering";
    case flashwell::FailReason::Interrupted:
        return "the processor restarted the connection during the transfer";
    case flashwell::FailReason::None:
        break;
    }
    return "unknown";
}

} // namespace

int CmdFlash(const TransportChoice& t, const QStringList& args) {
    QString image;
    bool prepare = false;
    bool jump = false;
    // Flags may appear anywhere. The first word not starting with "--" is the image; a second one,
    // or any other flag, is a usage error.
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
    // An unset t.Only is accepted; only an explicit transport other than HID is refused.
    if (t.Only && *t.Only != CommType::Hid) {
        return Fail("the firmware update works over USB HID only", ExitUsage);
    }
    const std::string path = image.toStdString();
    const auto loaded = flashwell::LoadImageFile(path);
    switch (loaded.error) {
    case flashwell::ImageLoadError::None:
        break;
    case flashwell::ImageLoadError::TooLarge:
        return Fail(path + ": larger than 10 MiB", ExitFile);
    case flashwell::ImageLoadError::CannotOpen:
        return Fail("cannot open " + path, ExitFile);
    case flashwell::ImageLoadError::ReadFailed:
        return Fail(path + ": could not be read completely", ExitFile);
    }
    if (!loaded.bytes || loaded.bytes->empty()) {
        // Queuing an empty image would send only the end command.
        return Fail(path + " is empty: nothing to send", ExitFile);
    }

    flashwell::ResetLinkState();
    Updater u;
    if (!u.Open()) {
        return Fail("no processor on USB HID", ExitLink);
    }
    if (const auto failed = u.Connect(); failed != flashwell::FailReason::None) {
        return Fail(std::string("no answer to the version request: ") + Why(failed), ExitLink);
    }
    std::fprintf(stderr, "dq5ctl: kernel version %s\n",
                 flashwell::KernelVersionText(flashwell::ReplyText()).c_str());
    if (prepare) {
        // With --prepare, the update-start command must be acknowledged. The session is then reset
        // and the device reopened up to ten times, one second apart, before a fresh version
        // request.
        if (const auto failed = u.Command(flashwell::kCmdUpdateStart);
            failed != flashwell::FailReason::None) {
            return Fail(std::string("update start not acknowledged: ") + Why(failed), ExitLink);
        }
        // The processor restarts into its update mode: open it again.
        u.Reopen();
        bool again = false;
        for (int i = 0; i < 10 && !again; ++i) {
            std::this_thread::sleep_for(1s);
            again = u.Open();
        }
        if (!again || u.Connect() != flashwell::FailReason::None) {
            return Fail("processor not back in update mode", ExitLink);
        }
    }

    // The image is handed to the session before Start. Run then continues until one transfer has
    // completed, or until a failure or silence.
    u.session_.SetImage(loaded.bytes);
    if (u.session_.Start() != flashwell::StartRefusal::None) {
        return Fail("the transfer could not start", ExitLink);
    }
    const bool tty = ::isatty(STDERR_FILENO) == 1;
    const int total = static_cast<int>(flashwell::PacketCount(loaded.bytes->size()));
    int shown = -1;
    const auto failed = u.session_.Run(
        [&] { return u.session_.CompletedTransfers() > 0; }, kSilenceLimit,
        [&](int pos) {
            // For example, with total 200 and pos 99 this gives 50%, drawn as 15 of 30 '#'.
            // std::max(total, 1) avoids a division by zero.
            const int pct = std::min(100, (pos + 1) * 100 / std::max(total, 1));
            // The bar is redrawn only when stderr is a terminal and the percentage has changed.
            // Each redraw overwrites the same line with "\r".
            if (tty && pct != shown) {
                shown = pct;
                std::fprintf(stderr, "\r[%-30s] %d%%",
                             std::string(static_cast<std::size_t>(pct * 30 / 100), '#').c_str(),
                             pct);
            }
        });
    // Ends the progress line once something was drawn, so later messages start on a new line.
    if (tty && shown >= 0) {
        std::fprintf(stderr, "\n");
    }
    if (failed != flashwell::FailReason::None) {
        return Fail(std::string("update failed: ") + Why(failed), ExitLink);
    }
    std::fprintf(stderr, "dq5ctl: update complete: %d packets delivered\n", total);
    // The jump command is sent only after a completed transfer; a failed update returns before
    // reaching it.
    if (jump) {
        if (const auto jf = u.Command(flashwell::kCmdUpdateJumpApp);
            jf != flashwell::FailReason::None) {
            return Fail(std::string("jump not acknowledged: ") + Why(jf), ExitLink);
        }
    }
    return ExitOk;
}

} // namespace dq5::ctl
