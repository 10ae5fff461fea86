// dq5ctl read at the step pace and with --fast-transfer against dq5sim over TCP, the
// pseudo-terminal and the simulated HID device: the same requests in the same order,
// the same state, one request at a time, and the same end when replies are spoiled.
#include "tests/common/sim_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace dq5::test {
namespace {

enum class Via { Tcp, Pty, Hid };

const char* const FellBack = "Fast transfer: back to the standard pace";

struct ReadRun {
    int code = -1;
    QString err;
    QByteArray state;        // the JSON dq5ctl wrote, empty when it wrote none
    QStringList requests;    // what the processor received, in order
    bool twoWaiting = false; // a request went out before the one before was answered
};

struct FastCase {
    const char* name;
    Via via;
    QStringList faults;
    int code; // of both runs
};

void PrintTo(const FastCase& c, std::ostream* os) {
    *os << c.name;
}

class CtlFastE2e : public ::testing::TestWithParam<FastCase> {
protected:
    // One processor, one dq5ctl read; `fast` adds --fast-transfer.
    ReadRun Read(bool fast) {
        const FastCase& c = GetParam();
        TestDir dir;
        SimProcess sim;
        const QString log = dir.File("sim.log");
        ReadRun run;
        if (!sim.Start(c.faults + QStringList{"--tcp-port", "0", "--pty", "--hid-socket",
                                              dir.File("hid.sock"), "--log", log})) {
            ADD_FAILURE() << sim.Error().toStdString();
            return run;
        }
        QProcess ctl;
        QStringList args;
        if (fast) {
            args << "--fast-transfer";
        }
        switch (c.via) {
        case Via::Tcp:
            args << "--tcp" << sim.TcpAddress();
            break;
        case Via::Pty:
            args << "--serial" << sim.Pty();
            break;
        case Via::Hid:
            args << "--hid";
            ctl.setProcessEnvironment(HidSimEnvironment(sim.HidSocket()));
            break;
        }
        const QString out = dir.File("state.json");
        args << "read"
             << "--json" << out;
        ctl.start(QStringLiteral(DQ5CTL_PATH), args);
        if (!ctl.waitForStarted(5000)) {
            ADD_FAILURE() << "dq5ctl did not start";
            return run;
        }
        // Only a guard against a hang: every run ends by itself.
        const QDeadlineTimer hang(120000);
        while (!ctl.waitForFinished(20)) {
            QCoreApplication::processEvents();
            if (hang.hasExpired()) {
                ADD_FAILURE() << "dq5ctl did not end";
                ctl.kill();
                return run;
            }
        }
        run.code = ctl.exitCode();
        run.err = QString::fromUtf8(ctl.readAllStandardError());
        QFile f(out);
        if (f.open(QIODevice::ReadOnly)) {
            run.state = f.readAll();
        }
        sim.Stop();
        // Every request after the first has a reply (sent or lost by a fault) before it.
        bool answered = true;
        for (const QJsonObject& u : SimLog(log)) {
            if (u.value("dir").toString() == "rx") {
                if (!answered) {
                    run.twoWaiting = true;
                }
                answered = false;
                run.requests << u.value("hex").toString();
            } else {
                answered = true;
            }
        }
        return run;
    }
};

TEST_P(CtlFastE2e, FastReadMatchesThePacedRead) {
    const FastCase& c = GetParam();
    const ReadRun paced = Read(false);
    const ReadRun fast = Read(true);
    ASSERT_FALSE(paced.requests.isEmpty());

    EXPECT_EQ(paced.code, c.code) << paced.err.toStdString();
    EXPECT_EQ(fast.code, c.code) << fast.err.toStdString();
    EXPECT_EQ(fast.requests, paced.requests);
    EXPECT_FALSE(fast.twoWaiting);
    if (c.code == 0) {
        ASSERT_FALSE(paced.state.isEmpty());
        EXPECT_EQ(QJsonDocument::fromJson(fast.state), QJsonDocument::fromJson(paced.state));
    } else {
        EXPECT_TRUE(fast.state.isEmpty());
    }
    EXPECT_EQ(paced.err.count(FellBack), 0) << paced.err.toStdString();
    EXPECT_EQ(fast.err.count(FellBack), c.faults.isEmpty() ? 0 : 1) << fast.err.toStdString();
}

// --drop-every 40 loses a reply to a module or name read on every transport (over HID
// that ends the read: no request is repeated there); --corrupt-every 30 spoils one.
const FastCase Cases[] = {
    {"tcp", Via::Tcp, {}, 0},
    {"pty", Via::Pty, {}, 0},
    {"hid", Via::Hid, {}, 0},
    {"tcp_reply_lost", Via::Tcp, {"--drop-every", "40"}, 0},
    {"pty_reply_lost", Via::Pty, {"--drop-every", "40"}, 0},
    {"hid_reply_lost", Via::Hid, {"--drop-every", "40"}, 2},
    {"tcp_reply_damaged", Via::Tcp, {"--corrupt-every", "30"}, 0},
    {"pty_reply_damaged", Via::Pty, {"--corrupt-every", "30"}, 0},
    {"hid_reply_damaged", Via::Hid, {"--corrupt-every", "30"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Transports, CtlFastE2e, ::testing::ValuesIn(Cases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace dq5::test
