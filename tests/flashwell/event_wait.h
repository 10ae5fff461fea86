#pragma once
// Event-loop helpers shared by the dialog tests.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace flashwell::testing {

inline QApplication& App() {
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Runs the event loop until pred holds. QTest::qWaitFor sleeps between rounds,
// which would starve the 1 ms send timer.
template <typename Pred> bool WaitUntil(Pred pred, int timeoutMs) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred()) {
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(5);
    if (!pred()) {
        loop.exec();
    }
    return pred();
}

} // namespace flashwell::testing
