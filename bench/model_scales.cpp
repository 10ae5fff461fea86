// Benchmarks of the value scales: every raw value of every scale to its text.
#include "sonavel/model/scales.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A full page refresh formats every value of every scale once, roughly.
void BM_FormatAllScales(benchmark::State& state) {
    std::vector<std::pair<int, int>> work;
    for (int s = 0; s < 30; ++s) {
        const auto range = dq5::RangeOf(s);
        if (!range) {
            continue;
        }
        for (int raw = range->Low; raw <= range->High; ++raw) {
            work.emplace_back(s, raw);
        }
    }
    for (auto _ : state) {
        for (const auto& [s, raw] : work) {
            benchmark::DoNotOptimize(dq5::FormatValue(s, raw));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(work.size()));
}
BENCHMARK(BM_FormatAllScales);

// Typed frequencies: a linear search over the 362 positions.
void BM_ParseFrequency(benchmark::State& state) {
    std::vector<double> typed;
    for (double f = 15.0; f < 25000.0; f *= 1.01) {
        typed.push_back(f);
    }
    for (auto _ : state) {
        for (double f : typed) {
            benchmark::DoNotOptimize(dq5::ParseValue(2, f));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(typed.size()));
}
BENCHMARK(BM_ParseFrequency);

} // namespace
