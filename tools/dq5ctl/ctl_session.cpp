// dq5ctl's session: search, waits and the reasons a link ended, in English.
#include "tools/dq5ctl/ctl_session.h"

#include "sonavel/link/qt/serial_transport.h"
#include "sonavel/link/receive_parser.h"
#include "sonavel/ui/link_texts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace dq5::ctl {

// Polls `ready` every 5 ms inside a local event loop, so Qt transports and timers keep running
// while waiting. An early check returns at once without starting the loop. The timeout is checked
// only at ticks, so it can overrun by about one tick. The result is the last value of ready(), so
// it is false on timeout.
bool RunUntil(const std::function<bool()>& ready, int timeoutMs) {
    if (ready()) {
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    QEventLoop loop;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        ok = ready();
        if (ok || clock.elapsed() >= timeoutMs) {
            loop.quit();
        }
    });
    check.start();
    loop.exec();
    return ok;
}

Session::Session(const TransportChoice& choice)
    : choice_(choice), form_(session_.Input()), tty_(::isatty(STDERR_FILENO) == 1) {
    session_.AttachDriver(form_);
    session_.AddObserver(*this);
    LinkSettings ls;
    ls.Only = choice.Only;
    ls.TcpHost = choice.TcpHost.toStdString();
    ls.TcpPort = std::to_string(choice.TcpPort);
    // Serial ports come from the --serial devices when serial is forced. There are none when
    // another transport is forced; otherwise PortList is used.
    const QStringList ports = choice.Only == CommType::Serial ? choice.SerialDevices
                              : choice.Only                   ? QStringList{}
                                            : SerialTransport::PortList(choice.SerialDevices);
    for (const QString& p : ports) {
        ls.SerialPorts.push_back(p.toStdString());
    }
    // -1 marks that there is no serial port to try.
    ls.SerialIndex = ls.SerialPorts.empty() ? -1 : 0;
    ls.ReadAtOnce = true;
    ls.FastTransfer = choice.FastTransfer;
    session_.SetLinkSettings(ls);
}

Session::~Session() {
    // The observer is removed first, so session_ no longer reports to this object while it is
    // destroyed.
    session_.RemoveObserver(*this);
    ClearProgress();
}

void Session::ValuesChanged(const ValuesChange& c) {
    // Completed transfers are counted; WaitTransfer compares this count with a mark taken earlier.
    if (c.Cause == ChangeCause::TransferDone) {
        ++transfers_;
    }
}

void Session::LinkChanged(const LinkView& v) {
    Progress(v);
}

void Session::ShowMessage(const SessionMessage& m) {
    // Damaged replies are requested again by the link; they are not news here.
    messages_.push_back(m.Id);
    const std::string_view note = StatusNotePair(m.Id).En;
    // Only messages with an English note are printed. The progress line is cleared first, so the
    // note starts at the beginning of the line.
    if (!note.empty()) {
        ClearProgress();
        std::fprintf(stderr, "dq5ctl: %.*s\n", static_cast<int>(note.size()), note.data());
    }
}

std::string Session::TransportName(const TransportLabel& t) const {
    switch (t.Which) {
    case TransportLabel::Kind::Usb:
        return "USB HID";
    case TransportLabel::Kind::Serial:
        return t.Port.empty() ? "serial" : t.Port;
    case TransportLabel::Kind::Network:
        return "TCP " + choice_.TcpHost.toStdString() + ":" + std::to_string(choice_.TcpPort);
    case TransportLabel::Kind::None:
        break;
    }
    // With no transport label, the name falls back to the forced transport. It is empty when the
    // transport was chosen automatically.
    if (choice_.Only == CommType::Tcp) {
        return "TCP " + choice_.TcpHost.toStdString() + ":" + std::to_string(choice_.TcpPort);
    }
    if (choice_.Only == CommType::Hid) {
        return "USB HID";
    }
    return "";
}

void Session::Progress(const LinkView& v) {
    if (!tty_) {
        return;
    }
    if (!v.StatusShown) {
        ClearProgress();
        return;
    }
    constexpr int Width = 30;
    // Integer scaling: 50% gives 15 '#' and 15 spaces, and 99% gives 29 '#'.
    const int filled = v.Progress * Width / 100;
    const std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                             std::string(static_cast<std::size_t>(Width - filled), ' ') + "] " +
                             std::to_string(v.Progress) + "% " +
                             std::string(LinkTextPair(v.Label).En) + " " +
                             TransportName(v.Transport);
    // An identical line is not drawn again, which avoids rewriting the terminal on every link
    // notice.
    if (line == last_) {
        return;
    }
    last_ = line;
    // Padding to 76 columns covers any longer earlier line. ClearProgress blanks the same width.
    std::fprintf(stderr, "%-76s", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void Session::ClearProgress() {
    if (tty_ && drawn_) {
        std::fprintf(stderr, "\r%76s\r", "");
        std::fflush(stderr);
        drawn_ = false;
        last_.clear();
    }
}

int Session::Failure(const char* what) {
    const LinkView& v = session_.View();
    const std::string where = TransportName(v.Transport);
    std::string why;
    switch (v.Ended) {
    case LinkEnd::WrongModel:
        why = "wrong model: the processor is not a " + std::string(ModelString);
        break;
    case LinkEnd::LinkLost:
    case LinkEnd::TransferGivenUp:
        why = "link lost: the processor on " + where + " stopped answering";
        break;
    case LinkEnd::NoProcessor:
    case LinkEnd::None:
    case LinkEnd::Unlinked:
        // If the device answered earlier in this session, the end counts as a lost link, not as a
        // search that found nothing.
        if (session_.DeviceAnswered()) {
            why = "link lost: the processor on " + where + " stopped answering";
            break;
        }
        // For TCP the reason comes from the transport's last failure. Failure::None means no error
        // was seen but nothing answered, which is reported as a timeout.
        if (v.Comm == CommType::Tcp || choice_.Only == CommType::Tcp) {
            const TcpTransport& tcp = form_.Tcp();
            const std::string addr =
                choice_.TcpHost.toStdString() + ":" + std::to_string(choice_.TcpPort);
            switch (tcp.LastFailure()) {
            case TcpTransport::Failure::Refused:
                why = "no processor found: connection to " + addr + " refused";
                break;
            case TcpTransport::Failure::HostNotFound:
                why = "no processor found: host " + choice_.TcpHost.toStdString() + " not found";
                break;
            case TcpTransport::Failure::Other:
                why = "no processor found: " + addr + ": " + tcp.LastFailureText().toStdString();
                break;
            case TcpTransport::Failure::None:
                why = "no processor found: " + addr + " did not answer (timed out)";
                break;
            }
        } else if (choice_.Only == CommType::Hid) {
            why = "no processor found on USB HID";
        } else if (choice_.Only == CommType::Serial) {
            why = "no processor found: no answer on " +
                  choice_.SerialDevices.join(", ").toStdString();
        } else {
            why = "no processor found";
        }
        break;
    }
    std::fprintf(stderr, "dq5ctl: %s: %s\n", what, why.c_str());
    return ExitLink;
}

int Session::Connect(std::optional<std::vector<int>> plan) {
    // The TCP note is printed unless HID or serial was forced, because only then can TCP be tried.
    if (!choice_.TcpNote.empty() && choice_.Only != CommType::Hid &&
        choice_.Only != CommType::Serial) {
        std::fprintf(stderr, "dq5ctl: %s\n", choice_.TcpNote.c_str());
    }
    LinkSettings ls = session_.Settings();
    // The plan is stored in the settings before linking, so the first answer starts a read of
    // exactly this plan.
    ls.ReadPlan = std::move(plan);
    session_.SetLinkSettings(ls);
    // The mark is taken before the search, so the initial read transfer is the one waited on.
    const int mark = transfers_;
    if (!choice_.Only || choice_.Only == CommType::Hid) {
        // Reports the HID devices once; that starts the link, as in the editor.
        form_.StartHidWatch();
        // HidFound is checked right after the single device report. A missing device is fatal only
        // when HID is forced; otherwise the search goes on over the other transports.
        if (choice_.Only == CommType::Hid && !session_.HidFound()) {
            std::fprintf(stderr, "dq5ctl: link: no processor found on USB HID\n");
            return ExitLink;
        }
        // Search at once rather than at the first tick.
        session_.SearchNow();
    } else {
        session_.Link();
    }
    // The guard covers both the search and the first read.
    return WaitTransfer(mark, "link", SearchGuardMs + TransferGuardMs);
}

int Session::WaitTransfer(int mark, const char* what, int timeoutMs) {
    // Stops when a newer transfer has completed and the link is online, or when the link has
    // ended. A timeout prints "no answer"; an ended link is reported through Failure.
    const bool done =
        RunUntil([&] { return (transfers_ > mark && session_.Online()) || Ended(); }, timeoutMs);
    ClearProgress();
    if (done && !Ended()) {
        return ExitOk;
    }
    if (!done) {
        std::fprintf(stderr, "dq5ctl: %s: no answer from the processor\n", what);
        return ExitLink;
    }
    return Failure(what);
}

int Session::WaitIdle(const char* what, int timeoutMs) {
    // Same outcome rules as WaitTransfer, but the condition is that the session is idle rather
    // than a new transfer.
    const bool done = RunUntil([&] { return session_.Idle() || Ended(); }, timeoutMs);
    if (done && !Ended()) {
        return ExitOk;
    }
    if (!done) {
        std::fprintf(stderr, "dq5ctl: %s: not acknowledged\n", what);
        return ExitLink;
    }
    return Failure(what);
}

int Session::WaitMessage(MessageId id, const char* what, int timeoutMs) {
    const auto seen = [&] {
        return std::find(messages_.begin(), messages_.end(), id) != messages_.end();
    };
    const bool done = RunUntil([&] { return seen() || Ended(); }, timeoutMs);
    // Success requires the message itself; a loop that stopped because the link ended goes to
    // Failure.
    if (done && seen()) {
        return ExitOk;
    }
    if (!done) {
        std::fprintf(stderr, "dq5ctl: %s: not acknowledged\n", what);
        return ExitLink;
    }
    return Failure(what);
}

void Session::Leave() {
    // Unlink is sent only while online, but the 50 ms pause always runs.
    if (session_.Online()) {
        session_.Unlink();
    }
    // The leaving notice is one frame: let it reach the transport.
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace dq5::ctl
