// Send queue for a 10 MiB image, and reports per second through the 1 ms tick.
#include "flashwell/core/command.h"
#include "flashwell/core/protocol.h"
#include "flashwell/core/usbhid.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace flashwell;

class NullWriter : public IHidWriter {
public:
    bool IsOpen() const override { return true; }
    bool WriteReport(const std::uint8_t*, std::size_t) override { return true; }
};

struct Drained {
    double seconds = 0;
    std::size_t ticks = 0;
};

// Writes the queue out on the 1 ms tick, as the dialog's timer does, until it is empty.
Drained DrainOnTick(CCommand& command) {
    Drained drained;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (command.Queue().GetCount() > 0) {
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
        command.SendTick();
        ++drained.ticks;
    }
    drained.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return drained;
}

std::shared_ptr<const ImageBytes> MakeImage(std::size_t size) {
    auto image = std::make_shared<ImageBytes>(size);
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
    g_nImageSize = kMaxImageSize;
    g_bConnected = true;
    std::size_t entries = 0;
    std::size_t heldBytes = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        command.QueueImage(0);
        heldBytes = mallinfo2().uordblks - before;
        entries = command.Queue().GetCount();
        state.PauseTiming();
        command.Queue().RemoveAll();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["held_MiB"] = static_cast<double>(heldBytes) / (1024.0 * 1024.0);
    ResetLinkState();
}
BENCHMARK(BM_QueueLargestImage)->Unit(benchmark::kMillisecond)->Iterations(5);

// The device answers every report at once from its own thread, as the reader
// would hand the acknowledgement on; the tick runs every millisecond.
class AckingWriter : public IHidWriter {
public:
    explicit AckingWriter(CCommand& command) : m_command(command) {
        m_thread = std::thread([this] {
            std::uint8_t ack[65] = {0, 0xEE, 0xBB};
            while (!m_quit) {
                if (m_pending.exchange(false)) {
                    m_command.OnReceive(ack, sizeof(ack));
                } else {
                    std::this_thread::yield();
                }
            }
        });
    }
    ~AckingWriter() override {
        m_quit = true;
        m_thread.join();
    }
    bool IsOpen() const override { return true; }
    bool WriteReport(const std::uint8_t*, std::size_t) override {
        ++writes;
        m_pending = true;
        return true;
    }
    std::atomic<std::size_t> writes{0};

private:
    CCommand& m_command;
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

void BM_TickRateAgainstFakeDevice(benchmark::State& state) {
    CCommand command;
    AckingWriter writer(command);
    command.SetDevice(&writer);
    g_bConnected = true;
    std::size_t ticks = 0;
    double seconds = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            command.QueueCommand(kCmdUpdateStart);
        }
        const auto drained = DrainOnTick(command);
        seconds += drained.seconds;
        ticks += drained.ticks;
    }
    state.counters["reports_per_s"] = static_cast<double>(writer.writes) / seconds;
    state.counters["ticks_per_s"] = static_cast<double>(ticks) / seconds;
    state.counters["tick_limit"] = 1000;
    ResetLinkState();
}
BENCHMARK(BM_TickRateAgainstFakeDevice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// Against dq5sim through the simulated HID device: start
//   dq5sim --no-tcp --hid-socket PATH
// and run this benchmark with LD_PRELOAD=libdq5hidsim.so DQ5_HIDSIM_SOCKET=PATH.
void BM_TransferRateAgainstSimulator(benchmark::State& state) {
    if (std::getenv("DQ5_HIDSIM_SOCKET") == nullptr) {
        state.SkipWithError("needs dq5sim, DQ5_HIDSIM_SOCKET and LD_PRELOAD of libdq5hidsim");
        return;
    }
    auto backend = MakeHidapiBackend();
    CCommand command;
    CUSBHid hid(*backend, [&](const std::uint8_t* r, std::size_t n) { command.OnReceive(r, n); });
    command.SetDevice(&hid);
    if (!hid.OpenHid(kVendorId, kProductId)) {
        state.SkipWithError("the simulated device does not open");
        return;
    }
    hid.StartReadThread();
    command.QueueCommand(kCmdReadCoreVersions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!g_bConnected && std::chrono::steady_clock::now() < deadline) {
        command.SendTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!g_bConnected) {
        state.SkipWithError("no answer to the version request");
        return;
    }
    command.SetImage(MakeImage(100 * 1024));
    g_nImageSize = 100 * 1024;
    std::size_t reports = 0;
    double seconds = 0;
    for (auto _ : state) {
        command.QueueImage(0);
        const std::size_t queued = command.Queue().GetCount();
        seconds += DrainOnTick(command).seconds;
        reports += queued;
    }
    state.counters["reports_per_s"] = static_cast<double>(reports) / seconds;
    state.counters["tick_limit"] = 1000;
    hid.Shutdown();
    ResetLinkState();
}
BENCHMARK(BM_TransferRateAgainstSimulator)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
