// Editor dispatch costs on the real main window: one slider step from its key
// event to the frame handed to the transport, and one refresh of the largest pages.
#include "sonavel/eq/eq_points.h"
#include "sonavel/link/link_input.h"
#include "sonavel/model/tables.h"
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/controls/controls.h"
#include "sonavel/ui/editor/build_editor.h"
#include "sonavel/ui/editor/change_dispatch.h"
#include "sonavel/ui/main_window.h"
#include "tests/common/fake_wire.h"
#include "tests/common/scratch_window.h"
#include "tests/link/feed_unit.h"
#include "tests/link/link_fakes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace dq5;

// The window, its dispatch and an online session writing into a recording transport.
struct OnlineEditor {
    OnlineEditor() {
        test::WireToFakes(session, driver, wire, CommType::Serial);
        editor = ui::BuildEditor(session, test::ScratchWindowSetup(dir.path()));
        window = &editor->Main();
        dispatch = &editor->Dispatch();
        window->show();
        session.Link();
        LinkInput& l = session.Input();
        for (int round = 0; round < 2000 && !session.Online(); ++round) {
            Answer();
            if (driver.timer1) {
                l.Timer1Timer();
            }
            if (driver.timer2) {
                l.Timer2Timer();
            }
            l.HoldTimerTimer();
        }
        Answer();
        if (!session.Online()) {
            std::fprintf(stderr, "bench_editor: the fake link did not come online\n");
        }
    }

    // Acknowledges what was written; gives how many units that was.
    int Answer() {
        auto written = wire.writes;
        wire.Clear();
        for (auto& f : written) {
            const auto r = test::Reply(f, false);
            if (!r.empty()) {
                test::FeedUnit(session.Input(), CommType::Serial, r);
            }
        }
        return static_cast<int>(written.size());
    }

    void Navigate(int tag) {
        const auto& t = window->Tables();
        window->FormMusTabBtnClick(
            window->Widget(t.NavigationButtons[static_cast<std::size_t>(tag)]));
    }

    QTemporaryDir dir;
    EditorSession session;
    test::FakeDriver driver;
    test::RecordingTransport wire;
    std::unique_ptr<ui::Editor> editor;
    ui::TForm1* window = nullptr;
    ui::ChangeDispatch* dispatch = nullptr;
};

std::unique_ptr<OnlineEditor> shared;

// Made on first use, ended before the application object.
OnlineEditor& Shared() {
    if (!shared) {
        shared = std::make_unique<OnlineEditor>();
    }
    return *shared;
}

void BM_SliderStepToTransport(benchmark::State& state) {
    OnlineEditor& e = Shared();
    e.Navigate(0);
    auto* bar = e.window->findChild<ui::Slider*>("MusEQGainBar1");
    bar->setFocus();
    e.Answer();
    int dir = 1;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const int key = dir > 0 ? Qt::Key_Up : Qt::Key_Down;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        frames += e.Answer(); // the frame went out; its acknowledgement frees the path
        if (bar->Position() >= 200 || bar->Position() <= 40) {
            dir = -dir;
        }
    }
    state.counters["frames_per_step"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SliderStepToTransport)->Unit(benchmark::kMicrosecond);

void BM_RefreshPage(benchmark::State& state) {
    OnlineEditor& e = Shared();
    const int tag = static_cast<int>(state.range(0));
    e.Navigate(tag);
    const int module = e.window->Core().Page.CurrentModule;
    for (auto _ : state) {
        e.dispatch->RefreshPage(module);
    }
    state.SetLabel("module " + std::to_string(module));
}
// Microphone (20 bands), music (15 bands), main output.
BENCHMARK(BM_RefreshPage)->Arg(2)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

// Acknowledges everything queued until the link is idle again; gives the units written.
int Drain(OnlineEditor& e) {
    int units = e.Answer();
    for (int i = 0; i < 5000 && !e.session.Idle(); ++i) {
        e.session.Input().HoldTimerTimer();
        units += e.Answer();
    }
    return units;
}

// A/B on the largest channel (microphone 1: 20 bands and both filters, every slot
// different between A and B): from the press to the last frame queued, and with the
// page and the curve redrawn after it.
void BM_AbSwitch(benchmark::State& state) {
    OnlineEditor& e = Shared();
    const bool redraw = state.range(0) != 0;
    e.Navigate(2);
    EditorCore& core = e.window->Core();
    core.Do(intent::AbEnd{});
    // A: flat bands, both filters on; B: every band and filter slot another valid value.
    const int m = core.Page.CurrentModule;
    e.dispatch->ResetEq(m);
    const ChannelLayout layout = ChannelLayoutOf(m);
    const auto device = [&](int slot) {
        return ParameterStore::ToDeviceAddress(core.Sel(), MakeAddr(m, slot));
    };
    e.session.WriteDeviceValues({{device(layout.HighPassSlot), 1},
                                 {device(layout.HighPassSlot + 1), 40},
                                 {device(layout.LowPassSlot), 1},
                                 {device(layout.LowPassSlot + 1), 300}});
    Drain(e);
    core.Do(intent::AbSwitch{}); // A kept, B shown
    std::vector<DeviceValue> b;
    for (int band = 0; band < layout.Bands; ++band) {
        for (int k = 0; k < 5; ++k) {
            const ModuleAddr a = device(EqSlot(m, band, k));
            b.push_back({a, e.session.Store().DeviceValue(a) + 1});
        }
    }
    for (const int slot : {layout.HighPassSlot, layout.HighPassSlot + 1, layout.LowPassSlot,
                           layout.LowPassSlot + 1}) {
        b.push_back({device(slot), e.session.Store().DeviceValue(device(slot)) + 1});
    }
    e.session.WriteDeviceValues(b);
    Drain(e);
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (redraw) {
            e.window->RunAb(ui::TForm1::AbAction::Switch);
        } else {
            core.Do(intent::AbSwitch{});
        }
        state.PauseTiming();
        frames += Drain(e);
        state.ResumeTiming();
    }
    core.Do(intent::AbEnd{});
    state.SetLabel(redraw ? "with page and curve redraw" : "to the queue");
    state.counters["frames_per_switch"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_AbSwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RefreshAllPages(benchmark::State& state) {
    OnlineEditor& e = Shared();
    e.Navigate(0);
    for (auto _ : state) {
        e.dispatch->RefreshPage(100);
    }
}
BENCHMARK(BM_RefreshAllPages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared.reset();
    return 0;
}
