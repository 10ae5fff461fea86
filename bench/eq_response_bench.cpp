// Curve redraw cost for the busiest channel: a microphone with 20 peaking
// bands and three-section high-pass and low-pass filters.
#include "sonavel/eq/eq_points.h"
#include "sonavel/model/tables.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using namespace dq5;

constexpr int Module = 3;

std::array<HighLowData, SlotRoom> WorstRow() {
    std::array<HighLowData, SlotRoom> row{};
    for (int b = 0; b < EqBands[Module]; ++b) {
        row[static_cast<std::size_t>(EqSlot(Module, b, 0))] = BandPeak;
        row[static_cast<std::size_t>(EqSlot(Module, b, 1))] = EqDefaultPosition(Module, b);
        row[static_cast<std::size_t>(EqSlot(Module, b, 2))] = 60 + 6 * b;
        row[static_cast<std::size_t>(EqSlot(Module, b, 3))] = 5 * b;
    }
    const ChannelLayout l = ChannelLayoutOf(Module);
    row[static_cast<std::size_t>(l.HighPassSlot)] = 11; // 36 dB Butterworth: three sections
    row[static_cast<std::size_t>(l.HighPassSlot + 1)] = 40;
    row[static_cast<std::size_t>(l.LowPassSlot)] = 10; // 36 dB Bessel: three sections
    row[static_cast<std::size_t>(l.LowPassSlot + 1)] = 320;
    return row;
}

// Load every point, compute every response, sum the channel.
void BM_FullChannel(benchmark::State& state) {
    const auto row = WorstRow();
    EQPointTable table;
    EqCurve sum;
    for (auto _ : state) {
        const int last = LastPointOf(LoadEQPoints(table, AllPoints, Module, row.data()));
        table.Compute(AllPoints, last);
        ChannelResponse(table, last, Module, sum);
        benchmark::DoNotOptimize(sum.data());
    }
}
BENCHMARK(BM_FullChannel)->Unit(benchmark::kMicrosecond);

// One dragged point: reload it, recompute it, sum the channel.
void BM_SinglePoint(benchmark::State& state) {
    const int point = static_cast<int>(state.range(0));
    auto row = WorstRow();
    EQPointTable table;
    EqCurve sum;
    const int last = LastPointOf(LoadEQPoints(table, AllPoints, Module, row.data()));
    table.Compute(AllPoints, last);
    int step = 0;
    for (auto _ : state) {
        if (point < EqBands[Module]) {
            row[static_cast<std::size_t>(EqSlot(Module, point, 1))] = 150 + (step++ & 63);
        }
        LoadEQPoints(table, point, Module, row.data());
        table.Compute(point, last);
        ChannelResponse(table, last, Module, sum);
        benchmark::DoNotOptimize(sum.data());
    }
}
// A peaking band, and the three-section high-pass point.
BENCHMARK(BM_SinglePoint)->Arg(7)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
