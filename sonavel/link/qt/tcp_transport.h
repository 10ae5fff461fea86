#pragma once
// Non-blocking TCP client through QTcpSocket.

#include "sonavel/link/transport.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>

namespace dq5 {

class TcpTransport : public QObject, public Transport {
    Q_OBJECT
public:
    explicit TcpTransport(QObject* parent = nullptr);

    // Drops any connection and starts connecting; errors stay silent.
    void Connect(const QString& host, quint16 port);
    void Close();
    // Waits until the written bytes have gone to the network, at most `maxMs`.
    void Flush(int maxMs);

    bool IsOpen() const override;
    WriteStatus WriteBytes(std::span<const std::uint8_t> bytes) override;

    // Why the last connection failed, if it did (cleared by Connect).
    enum class Failure : std::uint8_t { None, Refused, HostNotFound, Other };
    Failure LastFailure() const { return failure_; }
    QString LastFailureText() const { return failureText_; }
    bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

signals:
    // One chunk as the socket delivered it.
    void ChunkReceived(const QByteArray& data);

private:
    QTcpSocket socket_;
    Failure failure_ = Failure::None;
    QString failureText_;
};

} // namespace dq5
