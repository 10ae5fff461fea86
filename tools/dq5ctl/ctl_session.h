#pragma once
// One dq5ctl run against the processor: the link object with small stand-ins
// for the editor's windows, and waits on the link's completion steps.

#include "sonavel/link/qt/tform3.h"
#include "sonavel/model/parameter_store.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace dq5::ctl {

enum Exit : int { ExitOk = 0, ExitUsage = 1, ExitLink = 2, ExitFile = 3 };

struct TransportChoice {
    std::optional<CommType> Only; // --hid, --serial or --tcp
    QStringList SerialDevices;    // --serial DEVICE (repeatable)
    QString TcpHost = QString::fromLatin1(DefaultTcpHost);
    quint16 TcpPort = DefaultTcpPort;
};

// Main-window effects for a terminal: only what a script needs to know.
class CtlWindow : public QuietLinkWindow {
public:
    void LinkLabelWindow(std::string_view, std::string_view en) override { label = en; }
    void ShowMessage(std::string_view text) override;
    void ShowNewVersionNotice() override { wrongModel = true; }

    std::string label;
    bool wrongModel = false;
};

// Progress bar on a terminal (stderr), silent otherwise.
class CtlStatus : public LinkStatus {
public:
    CtlStatus();
    void Update(std::string_view cn, std::string_view en, std::string_view com,
                int percent) override;
    void ShowStatus() override {}
    void HideStatus() override;
    bool enabled = false;

private:
    bool drawn_ = false;
    std::string last_;
};

class Session {
public:
    explicit Session(const TransportChoice& choice);

    // Searches and reads the processor; ExitOk once online, else ExitLink with a message.
    int Connect();
    // Waits for one of `done` (success) or a link failure; ExitOk or ExitLink.
    int WaitFor(const std::set<int>& done, const char* what, int timeoutMs = 180000);
    // Waits until nothing is queued and the last frame is answered.
    int WaitIdle(int timeoutMs = 30000);
    // Unlink with the leaving notice, and give the bytes time to leave.
    void Leave();
    // Runs the event loop for `ms`.
    static void Pump(int ms);

    ParameterStore store;
    CtlWindow window;
    CtlStatus status;
    TForm3 form;
    LinkLifecycle& link;

private:
    int Failure(int mode) const;
    std::deque<int> checks_;
    TransportChoice choice_;
};

// Runs the event loop until `ready` or `timeoutMs`; returns ready().
bool RunUntil(const std::function<bool()>& ready, int timeoutMs);

} // namespace dq5::ctl
