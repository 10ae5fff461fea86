// The full read at the step pace and at the answers' pace (fast transfer) over HID,
// serial (pseudo-terminal) and TCP against dq5sim answering after 0, 2 or 10 ms.
// The pseudo-terminal has no line rate, so the serial runs also give the time the
// read's bytes (requests and replies, from the simulator's log) need at 115200 Bd.
// The program runs itself again with the simulated HID library preloaded.

#include "sonavel/link/link_lifecycle.h"
#include "sonavel/link/qt/comm_form.h"
#include "tests/common/sim_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using namespace dq5;

constexpr double SerialBitsPerByte = 10.0; // 8N1
constexpr double SerialBaud = 115200.0;

class StepWatch : public LinkObserver {
public:
    void StepDone(CheckMode uMode) override {
        if (OnStep) {
            OnStep(uMode);
        }
    }
    void Message(MessageId id) override {
        if (id == MessageId::PacedAgain) {
            ++pacedAgain;
        }
    }
    std::function<void(CheckMode)> OnStep;
    int pacedAgain = 0;
};

// One simulator per reply delay, kept for the whole run.
struct Sim {
    test::SimProcess proc;
    QString socket;
    QString log;
    int tcpPort = 0;
    QString pty;
    bool ok = false;
};

QString BenchDir() {
    static const QString dir = QString::fromLocal8Bit(std::getenv("DQ5_BENCH_DIR"));
    return dir;
}

Sim& SimFor(int delayMs) {
    static std::map<int, std::unique_ptr<Sim>> sims;
    auto& s = sims[delayMs];
    if (!s) {
        s = std::make_unique<Sim>();
        s->socket = BenchDir() + QStringLiteral("/hid-%1.sock").arg(delayMs);
        s->log = BenchDir() + QStringLiteral("/sim-%1.log").arg(delayMs);
        if (s->proc.Start({"--tcp-port", "0", "--pty", "--hid-socket", s->socket, "--delay-ms",
                           QString::number(delayMs), "--log", s->log})) {
            s->tcpPort = s->proc.TcpPort();
            s->pty = s->proc.Pty();
            s->ok = s->tcpPort > 0 && !s->pty.isEmpty();
        }
    }
    return *s;
}

// Bytes on the serial line during the read: from the first module request to the
// last reply before the leaving notice, both directions.
long SerialReadBytes(const QString& log, std::size_t fromUnit) {
    const auto units = test::SimLog(log);
    long bytes = 0;
    bool reading = false;
    for (std::size_t i = fromUnit; i < units.size(); ++i) {
        const QJsonObject& u = units[i];
        if (u.value("transport").toString() != "serial" || u.value("dir").toString() == "dropped") {
            continue;
        }
        const QString request = u.value("request").toString();
        if (u.value("dir").toString() == "rx") {
            if (request == "module_read") {
                reading = true;
            } else if (request == "leave") {
                break;
            }
        }
        if (reading) {
            // Passwords are left out of the log's hex: count their digits instead.
            const QString hex = u.value("hex").toString();
            bytes += hex == "(hidden)" ? (u.value("reply").toString() == "panel_password" ? 11 : 13)
                                       : hex.size() / 2;
        }
    }
    return bytes;
}

void BM_FullRead(benchmark::State& state) {
    const auto comm = static_cast<CommType>(state.range(0));
    const int delayMs = static_cast<int>(state.range(1));
    const bool fast = state.range(2) != 0;
    Sim& sim = SimFor(delayMs);
    if (!sim.ok) {
        state.SkipWithError("dq5sim did not start");
        return;
    }
    ::setenv("DQ5_HIDSIM_SOCKET", qPrintable(sim.socket), 1);
    double transfer = 0;
    long lineBytes = 0;
    int pacedAgain = 0;
    for (auto _ : state) {
        const std::size_t logStart = test::SimLog(sim.log).size();
        ParameterStore store;
        ProcessorData data;
        StepWatch watch;
        LinkLifecycle link(store, data, watch);
        auto form = std::make_unique<TForm3>(link);
        QElapsedTimer clock;
        qint64 answered = -1;
        qint64 up = -1;
        bool failed = false;
        watch.OnStep = [&](CheckMode m) {
            if (m == CheckMode::Answered) {
                answered = clock.nsecsElapsed();
            } else if (m == CheckMode::Online) {
                up = clock.nsecsElapsed();
            } else if (m == CheckMode::GiveUp || m == CheckMode::LinkLost) {
                failed = true;
            }
        };
        LinkSettings settings;
        settings.Only = comm;
        settings.ReadAtOnce = true; // the read starts on the first answer
        settings.FastTransfer = fast;
        if (comm == CommType::Serial) {
            settings.SerialPorts = {sim.pty.toStdString()};
            settings.SerialIndex = 0;
        } else if (comm == CommType::Tcp) {
            settings.TcpHost = "127.0.0.1";
            settings.TcpPort = std::to_string(sim.tcpPort);
        }
        link.Configure(settings);
        clock.start();
        if (comm == CommType::Hid) {
            form->StartHidWatch(0);
        } else {
            link.LinkBtnClick(true);
        }
        link.Timer1Timer(); // search at once
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (up >= 0 || failed || clock.elapsed() > 120000) {
                loop.quit();
            }
        });
        check.start(1);
        loop.exec();
        if (up < 0 || answered < 0) {
            state.SkipWithError("the link did not go online");
            break;
        }
        transfer = static_cast<double>(up - answered) / 1e6;
        pacedAgain += watch.pacedAgain;
        state.SetIterationTime(transfer / 1e3);
        link.LinkBtnClick(false);
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        if (comm == CommType::Serial) {
            lineBytes = SerialReadBytes(sim.log, logStart);
        }
    }
    state.counters["transfer_ms"] = transfer;
    // Fast reads that went back to the tick pace (a lost or damaged reply).
    state.counters["paced_again"] = pacedAgain;
    if (comm == CommType::Serial && lineBytes > 0) {
        const double byteTimeMs =
            1000.0 * static_cast<double>(lineBytes) * SerialBitsPerByte / SerialBaud;
        state.counters["line_bytes"] = static_cast<double>(lineBytes);
        state.counters["byte_time_ms"] = byteTimeMs;
        // The read on a real line needs at least its bytes' time on top of what the
        // pseudo-terminal run took.
        state.counters["vs_byte_time"] = transfer / byteTimeMs;
    }
}

BENCHMARK(BM_FullRead)
    ->ArgNames({"transport", "delay_ms", "fast"})
    ->ArgsProduct({{static_cast<int>(CommType::Hid), static_cast<int>(CommType::Serial),
                    static_cast<int>(CommType::Tcp)},
                   {0, 2, 10},
                   {0, 1}})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // HID goes to the simulators through the preloaded hidapi stand-in.
    const char* preload = std::getenv("LD_PRELOAD");
    if (preload == nullptr || std::strstr(preload, "dq5hidsim") == nullptr) {
        static char dirTemplate[] = "/tmp/dq5bench-XXXXXX";
        const char* dir = ::mkdtemp(dirTemplate);
        if (dir != nullptr) {
            ::setenv("DQ5_BENCH_DIR", dir, 1);
            ::setenv("DQ5_HIDSIM_SOCKET", (std::string(dir) + "/hid-0.sock").c_str(), 1);
            ::setenv("LD_PRELOAD", qPrintable(test::HidSimLibraryPath()), 1);
            ::execv("/proc/self/exe", argv);
        }
        std::fprintf(stderr, "bench_link_fast: cannot preload the HID stand-in\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
