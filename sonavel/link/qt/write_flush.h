#pragma once
// A bounded wait until what was written to a serial port or a socket has gone out.

#include <QDeadlineTimer>
#include <QIODevice>

namespace dq5 {

inline void WaitUntilWritten(QIODevice& device, int maxMs) {
    const QDeadlineTimer deadline(maxMs);
    while (device.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!device.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
    }
}

} // namespace dq5
