// dq5ctl read, recall (a read back) and load (a write) at the step pace and with
// --fast-transfer against dq5sim over TCP, the pseudo-terminal and the simulated HID
// device: the same requests in the same order, the same state on both sides, one
// request at a time, and the same end when replies are spoiled.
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

struct CtlRun {
    int code = -1;
    QString err;
    QByteArray state;        // the JSON dq5ctl wrote, empty when it wrote none
    QByteArray simState;     // the processor's state at the end
    QStringList requests;    // what the processor received, in order
    bool twoWaiting = false; // a request went out before the one before was answered
};

struct FastCase {
    const char* name;
    Via via;
    QStringList faults;
    int code;                                        // of both runs
    QStringList command = {"read", "--json", "OUT"}; // OUT: a file in the run's folder
};

void PrintTo(const FastCase& c, std::ostream* os) {
    *os << c.name;
}

class CtlFastE2e : public ::testing::TestWithParam<FastCase> {
protected:
    TestDir files;

    // A parameter file of the simulator's factory state, for the load cases.
    void SetUp() override {
        if (!GetParam().command.contains("FILE")) {
            return;
        }
        SimProcess sim;
        ASSERT_TRUE(sim.Start({"--no-tcp", "--pty"})) << sim.Error().toStdString();
        QProcess ctl;
        ctl.start(QStringLiteral(DQ5CTL_PATH),
                  {"--fast-transfer", "--serial", sim.Pty(), "save", files.File("show.Nddt")});
        ASSERT_TRUE(ctl.waitForFinished(60000));
        ASSERT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    }

    // One processor, one dq5ctl command; `fast` adds --fast-transfer.
    CtlRun Run(bool fast) {
        const FastCase& c = GetParam();
        TestDir dir;
        SimProcess sim;
        const QString log = dir.File("sim.log");
        const QString simOut = dir.File("sim-state.json");
        CtlRun run;
        if (!sim.Start(c.faults + QStringList{"--tcp-port", "0", "--pty", "--hid-socket",
                                              dir.File("hid.sock"), "--log", log, "--state-out",
                                              simOut})) {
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
        for (const QString& a : c.command) {
            args << (a == "OUT" ? out : a == "FILE" ? files.File("show.Nddt") : a);
        }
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
        QFile simFile(simOut);
        if (simFile.open(QIODevice::ReadOnly)) {
            run.simState = simFile.readAll();
        }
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
    const CtlRun paced = Run(false);
    const CtlRun fast = Run(true);
    ASSERT_FALSE(paced.requests.isEmpty());

    EXPECT_EQ(paced.code, c.code) << paced.err.toStdString();
    EXPECT_EQ(fast.code, c.code) << fast.err.toStdString();
    EXPECT_EQ(fast.requests, paced.requests);
    EXPECT_FALSE(fast.twoWaiting);
    if (c.code == 0 && c.command.contains("OUT")) {
        ASSERT_FALSE(paced.state.isEmpty());
        EXPECT_EQ(QJsonDocument::fromJson(fast.state), QJsonDocument::fromJson(paced.state));
    } else {
        EXPECT_TRUE(fast.state.isEmpty());
    }
    ASSERT_FALSE(paced.simState.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(fast.simState), QJsonDocument::fromJson(paced.simState));
    EXPECT_EQ(paced.err.count(FellBack), 0) << paced.err.toStdString();
    EXPECT_EQ(fast.err.count(FellBack), c.faults.isEmpty() ? 0 : 1) << fast.err.toStdString();
}

// --drop-every 40 loses a reply to a module or name read on every transport (over HID
// that ends the read: no request is repeated there); --corrupt-every 30 spoils one. In
// a load, --drop-every 25 loses the acknowledgement of a module written.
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
    // The read back after a preset recall, and the write of a loaded file.
    {"tcp_recall_a", Via::Tcp, {}, 0, {"recall", "a", "3"}},
    {"hid_recall_b", Via::Hid, {}, 0, {"recall", "b", "2"}},
    {"pty_load", Via::Pty, {}, 0, {"load", "FILE"}},
    {"hid_load", Via::Hid, {}, 0, {"load", "FILE"}},
    {"tcp_load_reply_lost", Via::Tcp, {"--drop-every", "25"}, 0, {"load", "FILE"}},
};

INSTANTIATE_TEST_SUITE_P(Transports, CtlFastE2e, ::testing::ValuesIn(Cases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace dq5::test
