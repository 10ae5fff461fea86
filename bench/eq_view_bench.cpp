// EQ view costs at two picture sizes: drag step, redraw and analyser frame, alone and repainted.
#include "sonavel/eq/eq_curve_editor.h"
#include "sonavel/model/scales.h"
#include "sonavel/ui/curve/eq_curve_view.h"
#include "tests/eq/fake_eq_host.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace dq5;

// Module index used by BusiestChannel and by every microphone benchmark below, so the drag, redraw
// and view runs all load the same channel.
constexpr int Mic = 3;

// Two audio blocks with different spectra: music changes the bars on every frame.
std::array<std::vector<std::uint8_t>, 2> TwoBlocks() {
    std::array<std::vector<std::uint8_t>, 2> blocks;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        blocks[b].resize(1024);
        // Samples centre on 128 and swing at most 90 + 20 = 110 either way, so they stay within 18
        // to 238 and the cast never wraps; k = 1.7 speeds the slow sine and slows the fast one by
        // the same factor.
        const double k = b == 0 ? 1.0 : 1.7;
        for (std::size_t n = 0; n < blocks[b].size(); ++n) {
            blocks[b][n] = static_cast<std::uint8_t>(128 + 90 * std::sin(0.05 * k * n) +
                                                     20 * std::sin(0.9 / k * n));
        }
    }
    return blocks;
}
constexpr int MaximisedWidth = 1660;
constexpr int MaximisedHeight = 601;

// Picture sizes: the design size, and the curve's size in a window filling a
// 1920 x 1080 screen.
void PictureSizes(benchmark::internal::Benchmark* b) {
    // Each pair becomes state.range(0) for the width and state.range(1) for the height, which the
    // sized benchmarks pass to Create or SizeForPicture.
    b->Args({DesignPictureWidth, DesignPictureHeight});
    b->Args({MaximisedWidth, MaximisedHeight});
    b->ArgNames({"w", "h"});
}

// A microphone with 20 peaking bands and three-section high-pass and low-pass filters.
void BusiestChannel(test::FakeEqHost& host) {
    for (int b = 0; b < EqBands[Mic]; ++b) {
        // The last two values step by 6 and 5 per band: band 0 gets 60 and 0, band 19 gets 174 and
        // 95, so no two bands are set alike.
        host.SetBand(Mic, b, BandPeak, EqDefaultPosition(Mic, b), 60 + 6 * b, 5 * b);
    }
    // Same codes and values, 11 with 40 and 10 with 320, as the response benchmark writes into its
    // three-section filter slots.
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
    // One full redraw before the press, so the timed moves start from a drawn channel rather than
    // an empty picture.
    ed.RedrawEQCurve(AllPoints, Mic);
    const int point = 7;
    // Coordinates are local to the point image; x alternates between 14 and 2, so every move lands
    // 6 pixels from the press and is a real move.
    ed.EP1MouseDown(point, MouseButton::Left, 8, 8);
    int dir = 6; // past the move threshold of every picture size here
    for (auto _ : state) {
        // Each move sends the new frequency and redraws the point of the last one.
        ed.EP1MouseMove(point, 8 + dir, 8);
        dir = -dir;
        // Reading the picture's bits keeps the drawing from being optimised away.
        benchmark::DoNotOptimize(ed.Picture().constBits());
    }
    ed.EP1MouseUp(point, MouseButton::Left);
    // host.applied is read after the release and covers the whole run, so sent is a total, not a
    // per-step figure.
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

// The transform and the bars of a new block, with the grid restored and the curve drawn over them.
void BM_AnalyserFrame(benchmark::State& state) {
    test::FakeEqHost host;
    // The analyser runs on the Aux page without BusiestChannel's settings, so the frame is
    // measured over a plain curve.
    host.ShowPage(AuxModule, page::Aux);
    EqCurveEditor ed(host);
    ed.Create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ed.RedrawEQCurve(AllPoints, AuxModule);
    ed.Analyser().SetOn(true);
    const auto blocks = TwoBlocks();
    std::size_t frame = 0;
    for (auto _ : state) {
        // frame++ modulo 2 alternates the two blocks, so consecutive frames never record the same
        // data.
        const auto& block = blocks[frame++ % blocks.size()];
        ed.Analyser().OnAudioRecord(block.data(), block.size());
        ed.Analyser().ComputeSpectrum();
        ed.DrawSpectrum(false);
        benchmark::DoNotOptimize(ed.Picture().constBits());
    }
}
BENCHMARK(BM_AnalyserFrame)->Apply(PictureSizes)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------
// Through the widget: what a user waits for, from the event to the repainted
// window (into the window's backing store; the offscreen platform shows nothing).

void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons held) {
    // The global position comes from mapToGlobal to match the widget's place; sendEvent delivers
    // at once, while the repaint it asks for waits for processEvents.
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Counts the picture's paint events and the pixels they cover.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            // A QRegion's rectangles do not overlap, so their summed area is the number of pixels
            // the paint covers.
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) {
                pixels += static_cast<double>(r.width()) * r.height();
            }
        }
        // The base filter returns false, so the paint still reaches the picture.
        return QObject::eventFilter(watched, e);
    }
    double paints = 0;
    double pixels = 0;
};

struct ShownView {
    ShownView(const benchmark::State& state, int module, int pageIndex, bool busiest) {
        // The view is resized to what SizeForPicture gives for the benchmark's width and height.
        view.resize(EqCurveView::SizeForPicture(
            {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}));
        view.Editor().SetCurveColour(eqcolour::CurveNormal);
        if (busiest) {
            BusiestChannel(host);
        }
        host.ShowPage(module, pageIndex);
        view.show();
        view.RedrawEQCurve(AllPoints, module);
        // Pending paints from show and the first redraw run here, before the counter is installed,
        // so they stay out of the counts.
        QApplication::processEvents();
        view.Picture()->installEventFilter(&counter);
    }
    void Report(benchmark::State& state) const {
        // kAvgIterations divides each total by the iteration count, so paints and px are per step
        // or frame.
        state.counters["paints"] =
            benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
        state.counters["px"] =
            benchmark::Counter(counter.pixels, benchmark::Counter::kAvgIterations);
    }
    test::FakeEqHost host;
    EqCurveView view{host};
    PaintCounter counter;
};

void BM_ViewDragStep(benchmark::State& state) {
    ShownView v(state, Mic, page::Microphone, true);
    v.counter.paints = v.counter.pixels = 0;
    QWidget* ep = v.view.PointImage(7);
    SendMouse(ep, QEvent::MouseButtonPress, {8, 8}, Qt::LeftButton, Qt::LeftButton);
    int dir = 6;
    for (auto _ : state) {
        SendMouse(ep, QEvent::MouseMove, {8 + dir, 8}, Qt::NoButton, Qt::LeftButton);
        dir = -dir;
        QApplication::processEvents(); // the repaint the move asked for
    }
    SendMouse(ep, QEvent::MouseButtonRelease, {8, 8}, Qt::LeftButton, Qt::NoButton);
    v.Report(state);
}
BENCHMARK(BM_ViewDragStep)->Apply(PictureSizes)->Unit(benchmark::kMicrosecond);

void BM_ViewFullRedraw(benchmark::State& state) {
    ShownView v(state, Mic, page::Microphone, true);
    v.counter.paints = v.counter.pixels = 0;
    for (auto _ : state) {
        v.view.RedrawEQCurve(AllPoints, Mic);
        QApplication::processEvents();
    }
    v.Report(state);
}
BENCHMARK(BM_ViewFullRedraw)->Apply(PictureSizes)->Unit(benchmark::kMicrosecond);

void BM_ViewAnalyserFrame(benchmark::State& state) {
    ShownView v(state, AuxModule, page::Aux, false);
    EqCurveEditor& ed = v.view.Editor();
    ed.Analyser().SetOn(true);
    const auto blocks = TwoBlocks();
    std::size_t frame = 0;
    v.counter.paints = v.counter.pixels = 0;
    for (auto _ : state) {
        const auto& block = blocks[frame++ % blocks.size()];
        ed.Analyser().OnAudioRecord(block.data(), block.size());
        ed.Analyser().ComputeSpectrum();
        ed.DrawSpectrum(false);
        QApplication::processEvents();
    }
    v.Report(state);
}
BENCHMARK(BM_ViewAnalyserFrame)->Apply(PictureSizes)->Unit(benchmark::kMicrosecond);

void BM_TransformOnly(benchmark::State& state) {
    // The transform runs alone, with no block recorded and no picture, as the base cost inside the
    // analyser frames.
    SpectrumAnalyser a;
    a.SetOn(true);
    for (auto _ : state) {
        a.ComputeSpectrum();
        benchmark::DoNotOptimize(a.Magnitude(40));
    }
}
BENCHMARK(BM_TransformOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Offscreen is used only when no platform is set, so a run can still choose another one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
