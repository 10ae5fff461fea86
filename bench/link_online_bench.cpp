// Time from link start to online over HID, serial (pseudo-terminal) and TCP
// against dq5sim, with the timer-paced minimum beside it: two search ticks of
// 1000 ms, then one transfer tick per request (50 ms, 160 ms over TCP).
// The program runs itself again with the simulated HID library preloaded.

#include "sonavel/link/link_lifecycle.h"
#include "sonavel/link/qt/comm_form.h"
#include "tests/common/sim_fixture.h"

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

using namespace dq5;

// Completion steps of the link, handed to a callback.
class StepWatch : public LinkObserver {
public:
    // Each completion step goes straight to OnStep. If no callback is set, the step is dropped.
    void StepDone(CheckMode uMode) override {
        if (OnStep) {
            OnStep(uMode);
        }
    }
    std::function<void(CheckMode)> OnStep;
};

// One simulator for the whole run, started through the tests' fixture.
struct Sim {
    test::SimProcess proc;
    int tcpPort = 0;
    QString pty;
    // True only when Start succeeded and gave both a positive TCP port and a non-empty pty path.
    // Every benchmark case skips when it is false.
    bool ok = false;
};

Sim& TheSim() {
    // Created on first use through a static pointer and never deleted, so one simulator serves
    // every case. Port 0 is asked for and the real port is read back. The HID socket path comes
    // from DQ5_HIDSIM_SOCKET, which main sets before re-running itself.
    static Sim* sim = [] {
        auto* s = new Sim;
        if (s->proc.Start({"--tcp-port", "0", "--pty", "--hid-socket",
                           QString::fromLocal8Bit(std::getenv("DQ5_HIDSIM_SOCKET"))})) {
            s->tcpPort = s->proc.TcpPort();
            s->pty = s->proc.Pty();
            s->ok = s->tcpPort > 0 && !s->pty.isEmpty();
        }
        return s;
    }();
    return *sim;
}

// Modules 0 to 25 cost HidBlockCount(m) requests each over HID and one request each otherwise,
// plus 42 fixed requests. Over serial that gives 26 + 42 = 68.
int FullReadRequests(CommType c) {
    int n = 0;
    for (int m = 0; m <= 25; ++m) {
        n += c == CommType::Hid ? HidBlockCount(m) : 1;
    }
    return n + 16 + 6 + 16 + 4;
}

void BM_LinkToOnline(benchmark::State& state) {
    const auto comm = static_cast<CommType>(state.range(0));
    Sim& sim = TheSim();
    if (!sim.ok) {
        state.SkipWithError("dq5sim did not start");
        return;
    }
    const int interval = comm == CommType::Tcp ? Timer2TcpInterval : Timer2Interval;
    // With the 50 ms tick, serial's 68 requests give a paced transfer of 3400 ms. Online then adds
    // two Timer1Interval ticks.
    const double pacedTransfer = FullReadRequests(comm) * interval;
    const double pacedOnline = 2 * Timer1Interval + pacedTransfer;
    double online = 0;
    double transfer = 0;
    // Store, data, watch, link and form are built fresh each iteration, so no state from one timed
    // connection leaks into the next.
    for (auto _ : state) {
        ParameterStore store;
        ProcessorData data;
        StepWatch watch;
        LinkLifecycle link(store, data, watch);
        auto form = std::make_unique<TForm3>(link);
        QElapsedTimer clock;
        // -1 means the step has not been seen. Times are nanoseconds since clock.start().
        qint64 answered = -1;
        qint64 up = -1;
        bool failed = false;
        // GiveUp and LinkLost set failed, so the wait ends at once instead of running to the 60 s
        // limit.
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
        if (comm == CommType::Serial) {
            settings.SerialPorts = {sim.pty.toStdString()};
            settings.SerialIndex = 0;
        } else if (comm == CommType::Tcp) {
            settings.TcpHost = "127.0.0.1";
            settings.TcpPort = std::to_string(sim.tcpPort);
        }
        // Configuration happens before the clock starts, so it is not timed. HID starts through
        // the form's watch, and the other transports start through the link button.
        link.Configure(settings);
        clock.start();
        if (comm == CommType::Hid) {
            form->StartHidWatch(0);
        } else {
            link.LinkBtnClick(true);
        }
        QEventLoop loop;
        QTimer check;
        // The 1 ms poll only decides when to leave the loop. The step times themselves are taken
        // inside OnStep.
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (up >= 0 || failed || clock.elapsed() > 60000) {
                loop.quit();
            }
        });
        check.start(1);
        loop.exec();
        // On failure or timeout the case is marked skipped and the loop stops. The counters then
        // keep the previous iteration's values, or 0 on the first.
        if (up < 0) {
            state.SkipWithError("the link did not go online");
            break;
        }
        // Nanoseconds become milliseconds, and SetIterationTime wants seconds: 5,400,000,000 ns
        // gives 5400 ms, then 5.4 s. If Answered never came, answered stays -1 and transfer is
        // about equal to online.
        online = static_cast<double>(up) / 1e6;
        transfer = static_cast<double>(up - answered) / 1e6;
        state.SetIterationTime(online / 1e3);
        // The extra 50 ms of event loop lets events queued by the stop run while the link and form
        // still exist.
        link.LinkBtnClick(false);
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Only the last iteration's values are reported. A ratio above 1 means slower than the
    // timer-paced minimum.
    state.counters["online_ms"] = online;
    state.counters["paced_online_ms"] = pacedOnline;
    state.counters["online_ratio"] = online / pacedOnline;
    state.counters["transfer_ms"] = transfer;
    state.counters["paced_transfer_ms"] = pacedTransfer;
    state.counters["transfer_ratio"] = transfer / pacedTransfer;
    state.counters["requests"] = FullReadRequests(comm);
}

// Manual time takes SetIterationTime as the measurement. range(0) carries the CommType as an int.
BENCHMARK(BM_LinkToOnline)
    ->ArgName("transport")
    ->Arg(static_cast<int>(CommType::Hid))
    ->Arg(static_cast<int>(CommType::Serial))
    ->Arg(static_cast<int>(CommType::Tcp))
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // HID goes to the simulator through the preloaded hidapi stand-in.
    const char* preload = std::getenv("LD_PRELOAD");
    // The "dq5hidsim" check keeps the re-run process from re-running itself again. mkdtemp
    // rewrites the template in place, so it must be a writable array.
    if (preload == nullptr || std::strstr(preload, "dq5hidsim") == nullptr) {
        static char dirTemplate[] = "/tmp/dq5bench-XXXXXX";
        const char* dir = ::mkdtemp(dirTemplate);
        if (dir != nullptr) {
            ::setenv("DQ5_HIDSIM_SOCKET", (std::string(dir) + "/hid.sock").c_str(), 1);
            ::setenv("LD_PRELOAD", qPrintable(test::HidSimLibraryPath()), 1);
            ::execv("/proc/self/exe", argv);
        }
        // A successful execv does not return, so reaching this line means mkdtemp or execv failed.
        std::fprintf(stderr, "bench_link_online: cannot preload the HID stand-in\n");
        return 1;
    }
    // QCoreApplication must exist before any case runs its QEventLoop and QTimer.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If no case ran, this call starts the simulator just to stop it.
    TheSim().proc.Stop();
    return 0;
}
