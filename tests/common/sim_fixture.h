// The simulated processor for end-to-end tests: a temporary folder, the dq5sim
// program started with chosen options and ended by SIGTERM, and its request log.
#pragma once

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <vector>

namespace dq5::test {

// Where the build put dq5sim and the hidapi stand-in.
QString SimProgramPath();
QString HidSimLibraryPath();

// A temporary folder for one test's files. DQ5_TEST_KEEP=1 keeps it and says where.
class TestDir {
public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    bool Valid() const { return dir_.isValid(); }
    QString Path() const { return dir_.path(); }
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// One dq5sim process. Start() returns once the program has printed the line
// naming its endpoints; Stop() (also run by the destructor) sends SIGTERM, so
// the program writes its final state as it does for a user.
class SimProcess {
public:
    explicit SimProcess(QString program = SimProgramPath());
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool Start(const QStringList& args, int timeoutMs = 10000);
    // The exit status, or -1 when the program did not exit by itself after SIGTERM.
    int Stop(int timeoutMs = 5000);
    // Ends the program at once (SIGKILL), as when the device is pulled out: no final state.
    void Kill();
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Why Start() failed.
    const QString& Error() const { return error_; }

    const QJsonObject& Endpoints() const { return endpoints_; }
    int TcpPort() const;
    // "127.0.0.1:PORT", as dq5ctl --tcp takes it.
    QString TcpAddress() const;
    QString Pty() const;
    QString HidSocket() const;

private:
    QString program_;
    QJsonObject endpoints_;
    QString error_;
    pid_t pid_ = -1;
    int out_ = -1;
};

// The units of a dq5sim log, one JSON object per line; `direction` "rx" keeps
// what the simulator received, "tx" what it sent, empty keeps everything.
std::vector<QJsonObject> SimLog(const QString& path, const QString& direction = {});

// The environment for a program that should find the simulated HID device on
// `socket` through the preloaded hidapi stand-in.
QProcessEnvironment
HidSimEnvironment(const QString& socket,
                  QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

// A test with its own folder and simulator; StartSim adds a log in the folder.
class SimTest : public ::testing::Test {
protected:
    // Starts dq5sim with `args` plus "--log <folder>/sim.log"; fails the test if it does not start.
    void StartSim(const QStringList& args);
    QString LogPath() const { return dir.File(QStringLiteral("sim.log")); }
    std::vector<QJsonObject> Received() const { return SimLog(LogPath(), QStringLiteral("rx")); }

    TestDir dir;
    SimProcess sim;
};

} // namespace dq5::test
