// The simulated processor for end-to-end tests: start, endpoints, stop, log.
#include "tests/common/sim_fixture.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dq5::test {

QString SimProgramPath() {
    // DQ5SIM_PATH must be defined by the build as a string literal; the same holds for
    // DQ5HIDSIM_PATH below.
    return QStringLiteral(DQ5SIM_PATH);
}

QString HidSimLibraryPath() {
    return QStringLiteral(DQ5HIDSIM_PATH);
}

TestDir::TestDir() : dir_(QStringLiteral("/tmp/dq5test_XXXXXX")) {
    // A nonzero integer in DQ5_TEST_KEEP keeps the directory after the test and prints its path to
    // stderr.
    if (qEnvironmentVariableIntValue("DQ5_TEST_KEEP") != 0) {
        dir_.setAutoRemove(false);
        std::fprintf(stderr, "test files kept in %s\n", qPrintable(dir_.path()));
    }
}

TestDir::~TestDir() = default;

SimProcess::SimProcess(QString program) : program_(std::move(program)) {}

SimProcess::~SimProcess() {
    Stop();
}

// Stops any running child and clears the last error and endpoints before starting. The child
// writes its stdout to a pipe and reads /dev/null as stdin, and the parent reads the pipe until a
// whole line arrives or timeoutMs passes.
bool SimProcess::Start(const QStringList& args, int timeoutMs) {
    Stop();
    error_.clear();
    endpoints_ = {};

    // Everything the child needs is built before the fork: only exec follows it.
    std::vector<std::string> all{program_.toStdString()};
    for (const QString& a : args) {
        all.push_back(a.toStdString());
    }
    std::vector<char*> argv;
    argv.reserve(all.size() + 1);
    // argv points into the strings held by all, which stay alive through execv; data() gives the
    // writable char* that execv takes.
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC closes both pipe ends in the exec'd program. The copy that dup2 makes on the
    // child's stdout does not carry the flag, so it survives execv.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = QStringLiteral("pipe failed");
        return false;
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        error_ = QStringLiteral("fork failed");
        return false;
    }
    // In the child, a failed execv leaves through _exit(127), so no exit handlers or stdio flushes
    // inherited from the parent run a second time.
    if (pid_ == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDIN_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The parent closes its write end, so read returns 0 once the child exits and the loop below
    // stops.
    out_ = pipeFds[0];

    // The first line names the endpoints; nothing else comes on stdout.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Reads in poll steps of 50 ms. Bytes that arrive after the newline in the same read stay in
    // line and are passed to the JSON parser with it.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out_, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buf[512];
            const ssize_t n = ::read(out_, buf, sizeof buf);
            if (n <= 0) {
                break; // the program ended before its line
            }
            line.append(buf, static_cast<std::size_t>(n));
        }
    }
    // A timeout, an early exit, or a line that is not a JSON object gives an empty object. The
    // start then fails and the child is stopped.
    endpoints_ = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    if (endpoints_.isEmpty()) {
        error_ = line.empty() ? QStringLiteral("dq5sim printed no endpoints line")
                              : QStringLiteral("dq5sim printed: ") + QString::fromStdString(line);
        Stop();
        return false;
    }
    return true;
}

// Sends SIGTERM and polls every 5 ms until timeoutMs passes, then falls back to SIGKILL. It
// returns the exit code only for a normal exit, and -1 when nothing was running, the child died by
// a signal, or it had to be killed.
int SimProcess::Stop(int timeoutMs) {
    int result = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        pid_t done = 0;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        } else if (done == pid_ && WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        }
        pid_ = -1;
    }
    if (out_ >= 0) {
        ::close(out_);
        out_ = -1;
    }
    return result;
}

// Unlike Stop, sends SIGKILL at once and reports no status.
void SimProcess::Kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (out_ >= 0) {
        ::close(out_);
        out_ = -1;
    }
}

int SimProcess::TcpPort() const {
    // Gives 0 when the endpoints line has no tcp_port.
    return endpoints_.value(QStringLiteral("tcp_port")).toInt();
}

QString SimProcess::TcpAddress() const {
    return QStringLiteral("127.0.0.1:") + QString::number(TcpPort());
}

QString SimProcess::Pty() const {
    return endpoints_.value(QStringLiteral("pty")).toString();
}

QString SimProcess::HidSocket() const {
    return endpoints_.value(QStringLiteral("hid_socket")).toString();
}

// Each log line is one JSON object. Blank or non-object lines are skipped, an empty direction
// keeps every entry, and an unreadable file gives an empty list.
std::vector<QJsonObject> SimLog(const QString& path, const QString& direction) {
    std::vector<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty()) {
            continue;
        }
        if (direction.isEmpty() || o.value(QStringLiteral("dir")).toString() == direction) {
            out.push_back(o);
        }
    }
    return out;
}

// Returns a copy of base with the HID library from HidSimLibraryPath preloaded and told the socket
// path. Existing ASAN_OPTIONS are kept, with verify_asan_link_order=0 appended after a colon.
QProcessEnvironment HidSimEnvironment(const QString& socket, QProcessEnvironment base) {
    base.insert(QStringLiteral("LD_PRELOAD"), HidSimLibraryPath());
    base.insert(QStringLiteral("DQ5_HIDSIM_SOCKET"), socket);
    // A sanitizer build wants its runtime first; the preloaded stand-in is fine.
    const QString asan = base.value(QStringLiteral("ASAN_OPTIONS"));
    base.insert(QStringLiteral("ASAN_OPTIONS"),
                (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                    QStringLiteral("verify_asan_link_order=0"));
    return base;
}

// A failed ASSERT_TRUE returns only from StartSim, so the calling test goes on unless it checks
// for fatal failures. The --log path lets SimLog read the exchange afterwards.
void SimTest::StartSim(const QStringList& args) {
    ASSERT_TRUE(dir.Valid());
    ASSERT_TRUE(sim.Start(args + QStringList{QStringLiteral("--log"), LogPath()}))
        << sim.Error().toStdString();
}

} // namespace dq5::test
