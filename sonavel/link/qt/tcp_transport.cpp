// The TCP transport over QTcpSocket.
#include "sonavel/link/qt/tcp_transport.h"

#include "sonavel/link/qt/write_flush.h"

namespace dq5 {

TcpTransport::TcpTransport(QObject* parent) : QObject(parent) {
    connect(&socket_, &QTcpSocket::readyRead, this, [this] {
        const QByteArray data = socket_.readAll();
        if (!data.isEmpty()) {
            emit ChunkReceived(data);
        }
    });
    // Connection errors are expected while searching; the search gives up on its
    // own. They are kept so that a tool can say why nothing answered.
    connect(&socket_, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) {
                if (e == QAbstractSocket::ConnectionRefusedError) {
                    failure_ = Failure::Refused;
                } else if (e == QAbstractSocket::HostNotFoundError) {
                    failure_ = Failure::HostNotFound;
                } else if (failure_ == Failure::None) {
                    failure_ = Failure::Other;
                }
                failureText_ = socket_.errorString();
            });
    connect(&socket_, &QAbstractSocket::connected, this,
            [this] { socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
}

void TcpTransport::Connect(const QString& host, quint16 port) {
    socket_.abort();
    failure_ = Failure::None;
    failureText_.clear();
    socket_.connectToHost(host, port);
}

void TcpTransport::Close() {
    socket_.abort();
}

void TcpTransport::Flush(int maxMs) {
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        WaitUntilWritten(socket_, maxMs);
    }
}

// Frames written while the connection is being made wait in the socket's buffer
// and leave once it is up: the search's first identity request is not lost.
bool TcpTransport::IsOpen() const {
    const auto s = socket_.state();
    return s == QAbstractSocket::HostLookupState || s == QAbstractSocket::ConnectingState ||
           s == QAbstractSocket::ConnectedState;
}

WriteStatus TcpTransport::WriteBytes(std::span<const std::uint8_t> bytes) {
    WriteStatus st;
    if (!IsOpen()) {
        st.Ok = false;
        return st;
    }
    socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return st;
}

} // namespace dq5
