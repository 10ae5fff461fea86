// The serial transport over QSerialPort (115200 Bd, 8N1).
#include "sonavel/link/qt/serial_transport.h"

#include "sonavel/link/qt/write_flush.h"

#include <QSerialPortInfo>

namespace dq5 {

// Each readyRead drains everything the port has buffered and emits it as one DataReceived,
// skipping empty reads, so one signal may carry several frames or only part of one.
SerialTransport::SerialTransport(QObject* parent) : QObject(parent) {
    connect(&port_, &QSerialPort::readyRead, this, [this] {
        const QByteArray data = port_.readAll();
        if (!data.isEmpty()) {
            emit DataReceived(data);
        }
    });
}

bool SerialTransport::Open(const QString& name) {
    // Closing first means calling Open again with another name never leaves the previous port
    // open.
    Close();
    port_.setPortName(name);
    if (!port_.open(QIODevice::ReadWrite)) {
        return false;
    }
    // Settings after open: QSerialPort applies them to the open descriptor.
    const bool ok =
        port_.setBaudRate(QSerialPort::Baud115200) && port_.setDataBits(QSerialPort::Data8) &&
        port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
        port_.setFlowControl(QSerialPort::NoFlowControl);
    // Any setting the driver refuses closes the port again, so a false result always leaves the
    // port closed.
    if (!ok) {
        port_.close();
        return false;
    }
    // Drops bytes already buffered in either direction, so nothing from before this open reaches
    // the parser.
    port_.clear();
    return true;
}

void SerialTransport::Close() {
    if (port_.isOpen()) {
        port_.close();
    }
}

void SerialTransport::Flush(int maxMs) {
    if (port_.isOpen()) {
        WaitUntilWritten(port_, maxMs);
    }
}

// A closed port gives Ok false with no message. A write of fewer bytes than asked, or -1, gives Ok
// false with the port's error text.
WriteStatus SerialTransport::WriteBytes(std::span<const std::uint8_t> bytes) {
    WriteStatus st;
    if (!port_.isOpen()) {
        st.Ok = false;
        return st;
    }
    const auto n =
        port_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    if (n != static_cast<qint64>(bytes.size())) {
        st.Ok = false;
        st.Message = port_.errorString().toStdString();
    }
    return st;
}

QStringList SerialTransport::PortList(const QStringList& extra) {
    QStringList names;
    // Names are full system locations. An extra entry that is already listed, or repeated in
    // extra, is added only once.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        names << info.systemLocation();
    }
    for (const QString& e : extra) {
        if (!names.contains(e)) {
            names << e;
        }
    }
    return names;
}

} // namespace dq5
