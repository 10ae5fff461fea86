#pragma once
// dq5sim's transports: TCP server, serial pseudo-terminal and the HID socket,
// all on the Qt event loop of the main thread.

#include "tools/dq5sim/processor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QSocketNotifier;

namespace dq5::sim {

class Link;

struct ServerOptions {
    bool Tcp = true;
    int TcpPort = 8899;
    QString Listen = QStringLiteral("127.0.0.1");
    bool Pty = false;
    QString HidSocket;
    QString LogFile;
    QString ImageOut;
};

class Server : public QObject {
public:
    Server(Processor& processor, ServerOptions options);
    ~Server() override;

    // Opens the endpoints; on failure returns false with `error` set.
    bool Start(QString& error);

    // One line of JSON naming the endpoints that are open.
    QByteArray EndpointsJson() const;

    // Handles one request unit and schedules its replies on `link`.
    void Receive(Transport t, std::span<const std::uint8_t> unit, Link& link);
    void LogUnit(const char* dir, Transport t, std::span<const std::uint8_t> bytes,
                 const QJsonObject& info, bool secret);
    double Elapsed() const { return clock_.nsecsElapsed() / 1e9; }

    // Writes the image when one has been received and --image-out was given.
    // False when the file could not be written.
    bool WriteImage();

private:
    bool StartTcp(QString& error);
    bool StartPty(QString& error);
    bool StartHid(QString& error);
    void AcceptHid();

    Processor& processor_;
    ServerOptions options_;
    QElapsedTimer clock_;
    QFile log_;
    QTcpServer* tcp_ = nullptr;
    int ptyMaster_ = -1;
    int ptySlave_ = -1; // kept open so the master never sees a hang-up
    QString ptyPath_;
    int hidListen_ = -1;
    QSocketNotifier* hidNotifier_ = nullptr;
    bool hidBound_ = false;
};

} // namespace dq5::sim
