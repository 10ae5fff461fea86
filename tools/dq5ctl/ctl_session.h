#pragma once
// One dq5ctl run against the processor: an editor session with the Qt
// communications form, a progress line, and waits on what the session reports.

#include "platform/network_address.h"
#include "sonavel/link/qt/comm_form.h"
#include "sonavel/link/qt/tcp_transport.h"
#include "sonavel/session/editor_session.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dq5::ctl {

enum Exit : int { ExitOk = 0, ExitUsage = 1, ExitLink = 2, ExitFile = 3 };

struct TransportChoice {
    std::optional<CommType> Only; // --hid, --serial or --tcp
    QStringList SerialDevices;    // --serial DEVICE (repeatable)
    QString TcpHost = QString::fromLatin1(FactoryTcpHost);
    quint16 TcpPort = FactoryTcpPort;
    std::string TcpNote; // which address and where it came from, when not given
    bool Quiet = false;  // -q: no confirmation lines
    bool FastTransfer = false;
};

// Last guards only: the link gives up long before these (a transfer after
// about 21 s over TCP, a preset acknowledgement after about 51 s).
inline constexpr int SearchGuardMs = 30000;
inline constexpr int TransferGuardMs = 120000;
inline constexpr int AckGuardMs = 60000;

class Session : public SessionObserver {
public:
    explicit Session(const TransportChoice& choice);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Searches (the first answer starts the read at once) and reads `plan`
    // (nullopt: everything, as the editor does; empty: nothing but the identity).
    // ExitOk once online, else ExitLink with the reason on stderr.
    int Connect(std::optional<std::vector<int>> plan = std::nullopt);
    // Waits until a transfer started after this call's `mark` has ended and
    // the link is online again.
    int WaitTransfer(int mark, const char* what, int timeoutMs = TransferGuardMs);
    // Waits until nothing is queued and the last frame is answered.
    int WaitIdle(const char* what, int timeoutMs = AckGuardMs);
    // Waits for message `id` from the session (a stored preset's acknowledgement).
    int WaitMessage(MessageId id, const char* what, int timeoutMs = AckGuardMs);
    // Unlink with the leaving notice, and give the bytes time to leave.
    void Leave();

    int TransfersDone() const { return transfers_; }
    EditorSession& S() { return session_; }

    // SessionObserver.
    void ValuesChanged(const ValuesChange& c) override;
    void LinkChanged(const LinkView& v) override;
    void ShowMessage(const SessionMessage& m) override;

private:
    int Failure(const char* what);
    bool Ended() const { return session_.View().Ended != LinkEnd::None; }
    std::string TransportName(const TransportLabel& t) const;
    void Progress(const LinkView& v);
    void ClearProgress();

    TransportChoice choice_;
    EditorSession session_;
    TForm3 form_;
    int transfers_ = 0;
    std::vector<MessageId> messages_;
    bool tty_ = false;
    bool drawn_ = false;
    std::string last_;
};

// Runs the event loop until `ready` or `timeoutMs`; returns ready().
bool RunUntil(const std::function<bool()>& ready, int timeoutMs);

} // namespace dq5::ctl
