#include "tools/dq5ctl/ctl_session.h"

#include "sonavel/link/qt/serial_transport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace dq5::ctl {

void CtlWindow::ShowMessage(std::string_view text) {
    std::fprintf(stderr, "dq5ctl: %.*s\n", static_cast<int>(text.size()), text.data());
}

CtlStatus::CtlStatus() : enabled(::isatty(STDERR_FILENO) == 1) {}

void CtlStatus::Update(std::string_view, std::string_view en, std::string_view com, int percent) {
    if (!enabled) {
        return;
    }
    constexpr int Width = 30;
    const int filled = percent * Width / 100;
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(Width - filled), ' ') + "] " +
                       std::to_string(percent) + "% " + std::string(en) + " " + std::string(com);
    if (line == last_) {
        return;
    }
    last_ = line;
    std::fprintf(stderr, "%-70s", line.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void CtlStatus::HideStatus() {
    if (enabled && drawn_) {
        std::fprintf(stderr, "\r%70s\r", "");
        std::fflush(stderr);
        drawn_ = false;
        last_.clear();
    }
}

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

void Session::Pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Session::Session(const TransportChoice& choice)
    : form(store, window, status), link(form.Link()), choice_(choice) {
    link.OnCheck = [this](int mode) { checks_.push_back(mode); };
    link.TcpHost = choice.TcpHost.toStdString();
    link.TcpPort = std::to_string(choice.TcpPort);
    link.SearchOnly = choice.Only;
    const QStringList ports = choice.Only == CommType::Serial ? choice.SerialDevices
                              : choice.Only                   ? QStringList{}
                                            : SerialTransport::PortList(choice.SerialDevices);
    for (const QString& p : ports) {
        link.ComPorts.push_back(p.toStdString());
    }
    link.ComIndex = link.ComPorts.empty() ? -1 : 0;
}

int Session::Failure(int mode) const {
    if (mode == check::LinkLost) {
        std::fprintf(stderr, "dq5ctl: link lost\n");
    } else if (window.wrongModel) {
        std::fprintf(stderr, "dq5ctl: wrong model: the processor is not a %s\n",
                     std::string(ModelString).c_str());
    } else if (link.Flags().StepState == 0 && link.StepPos > 0) {
        std::fprintf(stderr, "dq5ctl: transfer given up\n");
    } else {
        std::fprintf(stderr, "dq5ctl: no processor found\n");
    }
    return ExitLink;
}

int Session::WaitFor(const std::set<int>& done, const char* what, int timeoutMs) {
    int result = -1;
    const bool finished = RunUntil(
        [&] {
            while (!checks_.empty()) {
                const int m = checks_.front();
                checks_.pop_front();
                if (done.count(m) != 0) {
                    result = ExitOk;
                    return true;
                }
                if (m == check::LinkLost || m == check::GiveUp) {
                    result = Failure(m);
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    status.HideStatus();
    if (!finished) {
        std::fprintf(stderr, "dq5ctl: %s: no answer from the processor\n", what);
        return ExitLink;
    }
    return result;
}

int Session::Connect() {
    checks_.clear();
    if (!choice_.Only || choice_.Only == CommType::Hid) {
        // Reports the HID devices once; that starts the link, as in the editor.
        form.StartHidWatch();
        if (choice_.Only == CommType::Hid && !link.HidFound) {
            std::fprintf(stderr, "dq5ctl: no processor on USB HID\n");
            return ExitLink;
        }
    } else {
        link.HidFound = false;
        link.LinkBtnClick(true);
    }
    return WaitFor({check::Online}, "link");
}

int Session::WaitIdle(int timeoutMs) {
    const LinkFlags& f = link.Flags();
    const bool idle = RunUntil(
        [&] {
            return f.AckReady && link.Send().Queue().Empty() && f.PendingMode == 0 &&
                   f.LinkState == LinkOnline;
        },
        timeoutMs);
    if (!idle) {
        std::fprintf(stderr, "dq5ctl: %s\n",
                     f.LinkState == LinkOnline ? "values not acknowledged" : "link lost");
        return ExitLink;
    }
    return ExitOk;
}

void Session::Leave() {
    if (link.Online()) {
        link.LinkBtnClick(false);
    }
    Pump(100);
}

} // namespace dq5::ctl
