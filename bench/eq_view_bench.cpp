// EQ view costs on the design-size picture and on the picture of a window filling a
// 1920 x 1080 screen: one drag step, a full redraw of the busiest channel, and one
// analyser frame.
#include "sonavel/eq/eq_curve_editor.h"
#include "sonavel/model/scales.h"
#include "tests/eq/fake_eq_host.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace dq5;

constexpr int Mic = 3;
constexpr int MaximisedWidth = 1660;
constexpr int MaximisedHeight = 601;

// Picture sizes: the design size, and the curve's size in a window filling a
// 1920 x 1080 screen.
void PictureSizes(benchmark::internal::Benchmark* b) {
    b->Args({DesignPictureWidth, DesignPictureHeight});
    b->Args({MaximisedWidth, MaximisedHeight});
    b->ArgNames({"w", "h"});
}

// A microphone with 20 peaking bands and three-section high-pass and low-pass filters.
void BusiestChannel(test::FakeEqHost& host) {
    for (int b = 0; b < EqBands[Mic]; ++b) {
        host.SetBand(Mic, b, BandPeak, EqDefaultPosition(Mic, b), 60 + 6 * b, 5 * b);
    }
    host.SetFilter(Mic, false, 11, 40);
    host.SetFilter(Mic, true, 10, 320);
    host.ShowPage(Mic, page::Microphone);
}

void BM_DragStep(benchmark::State& state) {
    test::FakeEqHost host;
    BusiestChannel(host);
    EqCurveEditor ed(host);
    ed.Create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ed.SetCurveColour(eqcolour::CurveNormal);
    ed.RedrawEQCurve(AllPoints, Mic);
    const int point = 7;
    ed.EP1MouseDown(point, MouseButton::Left, 8, 8);
    int dir = 6; // past the move threshold of every picture size here
    for (auto _ : state) {
        // Each move sends the new frequency and redraws the point of the last one.
        ed.EP1MouseMove(point, 8 + dir, 8);
        dir = -dir;
        benchmark::DoNotOptimize(ed.Picture().constBits());
    }
    ed.EP1MouseUp(point, MouseButton::Left);
    state.counters["sent"] = static_cast<double>(host.applied.size());
}
BENCHMARK(BM_DragStep)->Apply(PictureSizes)->Unit(benchmark::kMicrosecond);

void BM_FullRedraw(benchmark::State& state) {
    test::FakeEqHost host;
    BusiestChannel(host);
    EqCurveEditor ed(host);
    ed.Create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ed.SetCurveColour(eqcolour::CurveNormal);
    for (auto _ : state) {
        ed.RedrawEQCurve(AllPoints, Mic);
        benchmark::DoNotOptimize(ed.Picture().constBits());
    }
}
BENCHMARK(BM_FullRedraw)->Apply(PictureSizes)->Unit(benchmark::kMicrosecond);

// The transform and the bars, with the grid restored and the curve drawn over them.
void BM_AnalyserFrame(benchmark::State& state) {
    test::FakeEqHost host;
    host.ShowPage(AuxModule, page::Aux);
    EqCurveEditor ed(host);
    ed.Create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ed.RedrawEQCurve(AllPoints, AuxModule);
    ed.Analyser().SetOn(true);
    std::vector<std::uint8_t> block(1024);
    for (std::size_t n = 0; n < block.size(); ++n) {
        block[n] =
            static_cast<std::uint8_t>(128 + 90 * std::sin(0.05 * n) + 20 * std::sin(0.9 * n));
    }
    ed.Analyser().OnAudioRecord(block.data(), block.size());
    for (auto _ : state) {
        ed.Analyser().ComputeSpectrum();
        ed.DrawSpectrum(false);
        benchmark::DoNotOptimize(ed.Picture().constBits());
    }
}
BENCHMARK(BM_AnalyserFrame)->Apply(PictureSizes)->Unit(benchmark::kMicrosecond);

void BM_TransformOnly(benchmark::State& state) {
    SpectrumAnalyser a;
    a.SetOn(true);
    for (auto _ : state) {
        a.ComputeSpectrum();
        benchmark::DoNotOptimize(a.Magnitude(40));
    }
}
BENCHMARK(BM_TransformOnly)->Unit(benchmark::kMicrosecond);

} // namespace
