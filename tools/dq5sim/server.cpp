// dq5sim's transports on the Qt event loop: TCP server, pseudo-terminal, HID socket.
#include "tools/dq5sim/server.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

namespace dq5::sim {

// One peer: cuts its bytes into requests and sends its replies in order, each
// reply unit in one write, at the time its delay asks for.
class Link : public QObject {
    // A queued reply unit plus the anchor for its due time: RequestAt holds the elapsed seconds at
    // which the request arrived for the first unit of a reply, and -1 for every later unit, so
    // DueOf measures those from lastSent_ instead.
    struct Pending {
        OutUnit Unit;
        double RequestAt; // arrival of the request, for a reply's first unit; else -1
    };

public:
    using Writer = std::function<void(std::span<const std::uint8_t>)>;

    // `write` is the transport's own sender; the single-shot timer is rearmed by SendDue for
    // whichever unit is due next, so at most one wake-up is pending per link.
    Link(Server& server, Transport t, Writer write, QObject* parent)
        : QObject(parent), server_(server), transport_(t), write_(std::move(write)) {
        timer_.setSingleShot(true);
        // A precise timer keeps short gaps such as the 5 ms before a second frame close to their
        // asked length instead of letting Qt coarsen them.
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { SendDue(); });
    }
    // Runs the close callback set by SetOnClose; HID links use it to close their descriptor, while
    // TCP and pty links set none.
    ~Link() override {
        if (onClose_) {
            onClose_();
        }
    }

    void SetOnClose(std::function<void()> f) { onClose_ = std::move(f); }

    // HID datagrams keep their boundaries, so each one is already a request unit; serial and TCP
    // bytes go through the FrameCutter, with the server's elapsed time as the clock for its
    // stale-frame timeout. Junk pieces are logged as received but never reach the processor.
    void Feed(std::span<const std::uint8_t> bytes) {
        if (transport_ == Transport::Hid) {
            server_.Receive(transport_, bytes, *this);
            return;
        }
        for (const auto& piece : cutter_.Feed(bytes, server_.Elapsed())) {
            if (piece.Junk) {
                QJsonObject info;
                info.insert("kind", "junk");
                server_.LogUnit("rx", transport_, piece.Bytes, info, false);
            } else {
                server_.Receive(transport_, piece.Bytes, *this);
            }
        }
    }

    // Only the first unit of the batch is anchored to now, the request's arrival. Units queue
    // behind any still pending from an earlier request, and SendDue runs at once so zero-delay
    // units leave before this returns. Example: delays 0 and 5 give one write now and one 5 ms
    // after it.
    void Schedule(std::vector<OutUnit> units) {
        const double now = server_.Elapsed();
        bool first = true;
        for (auto& u : units) {
            queue_.push_back({std::move(u), first ? now : -1.0});
            first = false;
        }
        SendDue();
    }

private:
    // The first unit of a reply waits its delay from the request's arrival;
    // each further unit waits its delay from the moment the one before left.
    double DueOf(const Pending& p) const {
        const double from = p.RequestAt >= 0.0 ? p.RequestAt : lastSent_;
        return from + p.Unit.DelayMs / 1000.0;
    }

    void SendDue() {
        // A unit due within half a millisecond counts as due, so rounding in the millisecond timer
        // does not rearm it for a sub-millisecond remainder.
        while (!queue_.empty() && DueOf(queue_.front()) <= server_.Elapsed() + 0.0005) {
            OutUnit u = std::move(queue_.front().Unit);
            queue_.pop_front();
            // Set for dropped units too, so the unit after a drop waits its delay from the moment
            // the dropped one would have left.
            lastSent_ = server_.Elapsed();
            if (u.Dropped) {
                server_.LogUnit("dropped", transport_, u.Bytes, u.Info, u.Secret);
                continue;
            }
            // Logged first, so whoever has the reply also finds it in the log.
            server_.LogUnit("tx", transport_, u.Bytes, u.Info, u.Secret);
            write_(u.Bytes);
        }
        // The remaining wait is rounded up to whole milliseconds and clamped at zero, e.g. 3.2 ms
        // left starts a 4 ms timer; restarting replaces any earlier pending timeout.
        if (!queue_.empty()) {
            const double wait = DueOf(queue_.front()) - server_.Elapsed();
            timer_.start(std::max(0, static_cast<int>(std::ceil(wait * 1000.0))));
        }
    }

    Server& server_;
    Transport transport_;
    Writer write_;
    FrameCutter cutter_;
    std::deque<Pending> queue_;
    // Elapsed seconds when the last unit was sent or dropped.
    double lastSent_ = 0.0;
    QTimer timer_;
    std::function<void()> onClose_;
};

// The clock starts here, so Elapsed() and every log entry's elapsed_ms count from the server's
// construction.
Server::Server(Processor& processor, ServerOptions options)
    : processor_(processor), options_(std::move(options)) {
    clock_.start();
}

Server::~Server() {
    // Links may still hold descriptors; delete them before the listeners go.
    const QObjectList kids = children();
    for (QObject* o : kids) {
        delete dynamic_cast<Link*>(o);
    }
    if (ptySlave_ >= 0) {
        ::close(ptySlave_);
    }
    if (ptyMaster_ >= 0) {
        ::close(ptyMaster_);
    }
    if (hidListen_ >= 0) {
        ::close(hidListen_);
    }
    // Only a path this server bound is unlinked, so a socket found live at start-up and left alone
    // is never removed.
    if (hidBound_) {
        ::unlink(QFile::encodeName(options_.HidSocket).constData());
    }
}

// The log is truncated on each start. Endpoints open in the order TCP, pty, HID, and the && chain
// stops at the first failure with its message in `error`; endpoints already opened stay open until
// the destructor.
bool Server::Start(QString& error) {
    if (!options_.LogFile.isEmpty()) {
        log_.setFileName(options_.LogFile);
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            error = QStringLiteral("cannot write the log %1: %2")
                        .arg(options_.LogFile, log_.errorString());
            return false;
        }
    }
    // A disabled endpoint counts as started.
    return (!options_.Tcp || StartTcp(error)) && (!options_.Pty || StartPty(error)) &&
           (options_.HidSocket.isEmpty() || StartHid(error));
}

// Only open endpoints are named; tcp_port is read back from the socket, so a port chosen by the
// system when listening on port 0 is reported as the real one.
QByteArray Server::EndpointsJson() const {
    QJsonObject o;
    if (tcp_ != nullptr) {
        o.insert("tcp_port", static_cast<int>(tcp_->serverPort()));
    }
    if (ptyMaster_ >= 0) {
        o.insert("pty", ptyPath_);
    }
    if (hidBound_) {
        o.insert("hid_socket", options_.HidSocket);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// Listen must be a literal address, since setAddress does not resolve names. On a failed listen
// the server object is freed and tcp_ reset, so EndpointsJson names no TCP port.
bool Server::StartTcp(QString& error) {
    QHostAddress address;
    if (!address.setAddress(options_.Listen)) {
        error = QStringLiteral("not an address: %1").arg(options_.Listen);
        return false;
    }
    tcp_ = new QTcpServer(this);
    if (!tcp_->listen(address, static_cast<quint16>(options_.TcpPort))) {
        error = QStringLiteral("cannot listen on %1 port %2: %3")
                    .arg(options_.Listen)
                    .arg(options_.TcpPort)
                    .arg(tcp_->errorString());
        delete tcp_;
        tcp_ = nullptr;
        return false;
    }
    connect(tcp_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may cover several waiting peers, so the queue is drained.
        while (QTcpSocket* sock = tcp_->nextPendingConnection()) {
            // Each reply unit must leave as its own segment: the editor takes one
            // received chunk as one unit.
            sock->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            // The link is a child of the Server, so the destructor's sweep of children finds it if
            // the peer is still connected.
            auto* link = new Link(
                *this, Transport::Tcp,
                [sock](std::span<const std::uint8_t> b) {
                    sock->write(reinterpret_cast<const char*>(b.data()),
                                static_cast<qint64>(b.size()));
                    // Flushing hands the unit to the socket now rather than on a later turn of the
                    // event loop.
                    sock->flush();
                },
                this);
            // The link is the context object, so these connections vanish when the link is
            // deleted.
            connect(sock, &QTcpSocket::readyRead, link, [sock, link] {
                const QByteArray data = sock->readAll();
                link->Feed({reinterpret_cast<const std::uint8_t*>(data.constData()),
                            static_cast<std::size_t>(data.size())});
            });
            // deleteLater, because this runs inside a signal of the very socket being deleted.
            connect(sock, &QTcpSocket::disconnected, link, [sock, link] {
                link->deleteLater();
                sock->deleteLater();
            });
        }
    });
    return true;
}

// The slave end is opened here too, and all descriptors stay set even on failure; the destructor
// closes whichever are open.
bool Server::StartPty(QString& error) {
    ptyMaster_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ptyMaster_ < 0 || ::grantpt(ptyMaster_) != 0 || ::unlockpt(ptyMaster_) != 0) {
        error = QStringLiteral("cannot open a pseudo-terminal: %1").arg(std::strerror(errno));
        return false;
    }
    char name[128] = {};
    if (::ptsname_r(ptyMaster_, name, sizeof name) != 0) {
        error = QStringLiteral("cannot name the pseudo-terminal: %1").arg(std::strerror(errno));
        return false;
    }
    ptyPath_ = QString::fromLocal8Bit(name);
    ptySlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (ptySlave_ < 0) {
        error = QStringLiteral("cannot open %1: %2").arg(ptyPath_, std::strerror(errno));
        return false;
    }
    // Raw 115200 8N1, so a client that does not set the line up still gets bytes unchanged.
    termios tio{};
    ::tcgetattr(ptySlave_, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    ::tcsetattr(ptySlave_, TCSANOW, &tio);
    ::fcntl(ptyMaster_, F_SETFL, ::fcntl(ptyMaster_, F_GETFL) | O_NONBLOCK);

    // The descriptor is captured by value so the writer and reader do not reach back into the
    // Server.
    const int fd = ptyMaster_;
    auto* link = new Link(
        *this, Transport::Serial,
        [fd](std::span<const std::uint8_t> b) {
            // Partial writes are continued; an error or a full buffer on the non-blocking master
            // ends the loop and the rest of that unit is not sent.
            std::size_t done = 0;
            while (done < b.size()) {
                const ssize_t n = ::write(fd, b.data() + done, b.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
        },
        this);
    // A pty has no connections, so this one link serves it for the life of the server; the
    // notifier is the link's child.
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, link);
    connect(notifier, &QSocketNotifier::activated, link, [fd, link] {
        std::uint8_t buf[512];
        // The non-blocking master is read until it is empty; a frame split across reads is joined
        // again by the link's FrameCutter.
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            link->Feed({buf, static_cast<std::size_t>(n)});
        }
    });
    return true;
}

// A sequenced-packet Unix socket keeps each message whole, so one message from the host is one
// report.
bool Server::StartHid(QString& error) {
    const QByteArray path = QFile::encodeName(options_.HidSocket);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path must hold the path and a terminating zero; addr was zeroed and memcpy copies no
    // terminator, so the check leaves room for it. With a 108-byte sun_path, paths of up to 107
    // bytes pass.
    if (path.isEmpty() || static_cast<std::size_t>(path.size()) >= sizeof addr.sun_path) {
        error = QStringLiteral("socket path too long: %1").arg(options_.HidSocket);
        return false;
    }
    std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        // Only a stale socket is removed; never another kind of file.
        if (!S_ISSOCK(st.st_mode)) {
            error = QStringLiteral("%1 exists and is not a socket").arg(options_.HidSocket);
            return false;
        }
        // A connect succeeds only while some process listens on the path; if it fails the file is
        // taken as left over and removed.
        const int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&addr),
                                                  sizeof addr) == 0;
        if (probe >= 0) {
            ::close(probe);
        }
        if (live) {
            error = QStringLiteral("another processor listens on %1").arg(options_.HidSocket);
            return false;
        }
        ::unlink(path.constData());
    }
    hidListen_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (hidListen_ < 0 ||
        ::bind(hidListen_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        error = QStringLiteral("cannot bind %1: %2").arg(options_.HidSocket, std::strerror(errno));
        return false;
    }
    // Set right after bind, before listen, so the destructor unlinks the path even when listen
    // fails.
    hidBound_ = true;
    if (::listen(hidListen_, 8) != 0) {
        error =
            QStringLiteral("cannot listen on %1: %2").arg(options_.HidSocket, std::strerror(errno));
        return false;
    }
    hidNotifier_ =
        new QSocketNotifier(static_cast<qintptr>(hidListen_), QSocketNotifier::Read, this);
    connect(hidNotifier_, &QSocketNotifier::activated, this, [this] { AcceptHid(); });
    return true;
}

// Accepts until accept4 fails, which on the non-blocking listener includes having no more peers
// waiting; each connection gets its own Link.
void Server::AcceptHid() {
    for (;;) {
        const int fd = ::accept4(hidListen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        auto* link = new Link(
            *this, Transport::Hid,
            [fd](std::span<const std::uint8_t> b) {
                ::send(fd, b.data(), b.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            },
            this);
        // The descriptor is closed only when the link is destroyed.
        link->SetOnClose([fd] { ::close(fd); });
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, link);
        connect(notifier, &QSocketNotifier::activated, link, [fd, link, notifier] {
            std::uint8_t buf[256];
            for (;;) {
                // A positive count is fed as one unit; EAGAIN, EWOULDBLOCK or EINTR means nothing
                // more for now; zero, the peer's end, or any other error closes the link.
                const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) {
                    link->Feed({buf, static_cast<std::size_t>(n)});
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                    return;
                }
                // The host side went away: the device forgets the connection.
                notifier->setEnabled(false);
                link->deleteLater();
                return;
            }
        });
    }
}

// The processor runs first so the rx log entry carries the decoded request, and that entry is
// written before Schedule can send any reply.
void Server::Receive(Transport t, std::span<const std::uint8_t> unit, Link& link) {
    Handled h = processor_.Handle(t, unit, Elapsed());
    LogUnit("rx", t, unit, h.Request, h.RequestSecret);
    // The image is on disk before the end command's answer leaves, so a host that
    // exits on that answer finds it there.
    if (h.ImageEnded) {
        WriteImage();
    }
    link.Schedule(std::move(h.Replies));
}

// Writes nothing without an open log. Each unit is one compact JSON line: the info fields with
// time, elapsed_ms, dir, transport and hex added, these replacing any same-named fields in info.
// Each line is flushed so the log can be read while the simulator runs.
void Server::LogUnit(const char* dir, Transport t, std::span<const std::uint8_t> bytes,
                     const QJsonObject& info, bool secret) {
    if (!log_.isOpen()) {
        return;
    }
    QJsonObject o = info;
    o.insert("time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    o.insert("elapsed_ms", static_cast<double>(clock_.nsecsElapsed()) / 1.0e6);
    o.insert("dir", dir);
    o.insert("transport", TransportName(t));
    o.insert("hex", secret ? QStringLiteral("(hidden)") : QString::fromStdString(ToHex(bytes)));
    log_.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    log_.flush();
}

// Returns true when there is nothing to write. QSaveFile writes to a temporary file and renames it
// on commit, so the path never holds a partial image; a failed write shows up as a failed commit.
// Receive does not check the result.
bool Server::WriteImage() {
    if (options_.ImageOut.isEmpty() || processor_.Image().empty()) {
        return true;
    }
    QSaveFile f(options_.ImageOut);
    if (!f.open(QIODevice::WriteOnly)) {
        return false;
    }
    f.write(reinterpret_cast<const char*>(processor_.Image().data()),
            static_cast<qint64>(processor_.Image().size()));
    return f.commit();
}

} // namespace dq5::sim
