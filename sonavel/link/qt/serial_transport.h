#pragma once
// Serial port at 115200 8N1 through QSerialPort.

#include "sonavel/link/transport.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QStringList>

namespace dq5 {

class SerialTransport : public QObject, public Transport {
    Q_OBJECT
public:
    explicit SerialTransport(QObject* parent = nullptr);

    // Closes any open port and opens `name`; false when it cannot be opened.
    bool Open(const QString& name);
    void Close();
    // Waits until the written bytes have gone to the port, at most `maxMs`.
    void Flush(int maxMs);
    QString PortName() const { return port_.portName(); }

    bool IsOpen() const override { return port_.isOpen(); }
    WriteStatus WriteBytes(std::span<const std::uint8_t> bytes) override;

    // Ports the system lists, then `extra` devices (pseudo-terminals are never
    // listed), without duplicates.
    static QStringList PortList(const QStringList& extra = {});

signals:
    // Bytes that arrived since the last signal.
    void DataReceived(const QByteArray& data);

private:
    QSerialPort port_;
};

} // namespace dq5
