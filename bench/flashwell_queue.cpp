// Send queue for a 10 MiB image, and reports per second through the 1 ms tick.
#include "flashwell/core/command.h"
#include "flashwell/core/protocol.h"
#include "flashwell/core/update_session.h"
#include "flashwell/core/usbhid.h"
#include "tests/flashwell/fakes.h"
#ifdef DQ5CTL_PATH
#include "tests/common/sim_fixture.h"
#endif

#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <malloc.h>

#include <cstdlib>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace flashwell;

// Accepts every report and always claims to be open, so queueing runs with no device behind it.
class NullWriter : public IHidWriter {
public:
    bool IsOpen() const override { return true; }
    bool WriteReport(const std::uint8_t*, std::size_t) override { return true; }
};

struct Drained {
    double seconds = 0;
    std::size_t ticks = 0;
};

std::shared_ptr<const ImageBytes> MakeImage(std::size_t size) {
    auto image = std::make_shared<ImageBytes>(size);
    // Byte i is the low 8 bits of i * 31, e.g. i = 9 gives 279, stored as 23; the pattern repeats
    // every 256 bytes.
    for (std::size_t i = 0; i < size; ++i) {
        (*image)[i] = static_cast<std::uint8_t>(i * 31);
    }
    return image;
}

void BM_QueueLargestImage(benchmark::State& state) {
    NullWriter writer;
    CCommand command;
    command.SetDevice(&writer);
    command.SetImage(MakeImage(kMaxImageSize));
    // g_nImageSize and g_bConnected are process-wide link state; ResetLinkState at the end returns
    // them so later benchmarks start from their own state.
    g_nImageSize = kMaxImageSize;
    g_bConnected = true;
    std::size_t entries = 0;
    std::size_t heldBytes = 0;
    for (auto _ : state) {
        // uordblks is glibc's count of bytes in allocated chunks, so the difference is what the
        // queue still holds after QueueImage; blocks served directly by mmap are counted in
        // another field and are not in it.
        const std::size_t before = mallinfo2().uordblks;
        command.QueueImage(0);
        heldBytes = mallinfo2().uordblks - before;
        entries = command.Queue().GetCount();
        // Emptying the queue is left out of the timing so each iteration queues into an empty
        // queue; entries and held_MiB come from the last iteration.
        state.PauseTiming();
        command.Queue().RemoveAll();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["held_MiB"] = static_cast<double>(heldBytes) / (1024.0 * 1024.0);
    ResetLinkState();
}
BENCHMARK(BM_QueueLargestImage)->Unit(benchmark::kMillisecond)->Iterations(5);

// A transfer through the update session's 1 ms schedule against a fake device
// that acknowledges every report at once from its reader thread.
void BM_SessionRateAgainstFakeDevice(benchmark::State& state) {
    ResetLinkState();
    test::FakeHidBackend backend;
    auto* device = backend.Plug();
    device->onWrite = [](test::FakeHidDevice& d, const std::vector<std::uint8_t>& report) {
        // Bytes 1 to 25 of each report are compared as text, skipping byte 0; the version request
        // gets a text reply and any other report an acknowledgement.
        const std::string head(report.begin() + 1, report.begin() + 26);
        d.PushLocked(head == "KX_HID_READ_CORE_VERSIONS" ? test::TextReply("KX_HID+V1+")
                                                         : test::Ack());
    };
    CCommand command;
    // Replies the HID layer receives are passed straight to command.OnReceive.
    CUSBHid hid(backend, [&](const std::uint8_t* r, std::size_t n) { command.OnReceive(r, n); });
    command.SetDevice(&hid);
    CUpdateSession session(command, hid);
    session.OpenDevice();
    session.AskVersion();
    // Runs the schedule until the link is connected or 2 s pass; the result is not checked before
    // the timed transfers.
    session.Run([&] { return g_bConnected.load(); }, std::chrono::seconds(2));
    const std::size_t size = 100 * 1024;
    session.SetImage(MakeImage(size));
    std::size_t reports = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::size_t before = device->WriteCount();
        const std::size_t done = session.CompletedTransfers();
        const auto start = std::chrono::steady_clock::now();
        session.Start();
        // Each iteration starts one transfer and runs until the completed count passes the one
        // taken before Start, with a 5 s limit; time and writes are summed over both iterations.
        session.Run([&] { return session.CompletedTransfers() > done; }, std::chrono::seconds(5));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        reports += device->WriteCount() - before;
    }
    // Reports per second over all iterations; tick_limit is the 1000 per second that one report
    // per 1 ms tick allows.
    state.counters["reports_per_s"] = static_cast<double>(reports) / seconds;
    state.counters["skipped_ticks"] = static_cast<double>(session.Schedule().Skipped());
    state.counters["tick_limit"] = 1000;
    session.Shutdown();
    ResetLinkState();
}
// Real time, since the acknowledgements come from the fake device's reader thread and not from
// this thread's CPU time.
BENCHMARK(BM_SessionRateAgainstFakeDevice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

#ifdef DQ5CTL_PATH
// `dq5ctl flash` of a 200 KiB image against dq5sim through the simulated HID
// device; the rate is read from the simulator's log: update reports received
// between its first and its last one.
void BM_CtlFlashAgainstSimulator(benchmark::State& state) {
    dq5::test::TestDir dir;
    const QString socket = dir.File("hid.sock");
    const QString log = dir.File("log.jsonl");
    const QString image = dir.File("fw.bin");
    {
        QFile f(image);
        f.open(QIODevice::WriteOnly);
        const auto bytes = MakeImage(200 * 1024);
        f.write(reinterpret_cast<const char*>(bytes->data()), static_cast<qint64>(bytes->size()));
    }
    double rate = 0;
    for (auto _ : state) {
        // The old log is removed so the count covers only this run's flash.
        QFile::remove(log);
        dq5::test::SimProcess sim;
        if (!sim.Start({"--no-tcp", "--hid-socket", socket, "--log", log})) {
            state.SkipWithError("dq5sim did not start");
            return;
        }
        QProcess ctl;
        ctl.setProcessEnvironment(dq5::test::HidSimEnvironment(socket));
        ctl.start(QStringLiteral(DQ5CTL_PATH), {"--hid", "flash", image});
        // Waits up to 120 s; a timeout or a non-zero exit code skips the benchmark.
        const bool finished = ctl.waitForFinished(120000);
        sim.Stop();
        if (!finished || ctl.exitCode() != 0) {
            state.SkipWithError("dq5ctl flash failed");
            return;
        }
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        double first = -1;
        double last = 0;
        int count = 0;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // Only lines the simulator received count as update reports.
            if (o.value("dir").toString() != "rx") {
                continue;
            }
            const double at = o.value("elapsed_ms").toDouble();
            first = first < 0 ? at : first;
            last = at;
            ++count;
        }
        // count lines give count - 1 intervals: 201 lines between 0 and 400 ms give 200 / 0.4 =
        // 500 reports per second.
        rate = count > 1 ? (count - 1) / ((last - first) / 1000.0) : 0;
        state.counters["reports"] = count;
    }
    state.counters["reports_per_s"] = rate;
    state.counters["tick_limit"] = 1000;
}
BENCHMARK(BM_CtlFlashAgainstSimulator)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif

} // namespace
