// Benchmarks of the value scales: every raw value of every scale to its text.
#include "sonavel/model/scales.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A full page refresh formats every value of every scale once, roughly.
void BM_FormatAllScales(benchmark::State& state) {
    std::vector<std::pair<dq5::Scale, int>> work;
    for (int n = 0; n < 30; ++n) {
        const std::optional<dq5::Scale> s = dq5::ScaleFromNumber(n);
        const auto range = s ? dq5::RangeOf(*s) : std::nullopt;
        if (!range) {
            continue;
        }
        for (int raw = range->Low; raw <= range->High; ++raw) {
            work.emplace_back(*s, raw);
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
            benchmark::DoNotOptimize(dq5::ParseValue(dq5::Scale::BandFreq, f));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(typed.size()));
}
BENCHMARK(BM_ParseFrequency);

} // namespace
