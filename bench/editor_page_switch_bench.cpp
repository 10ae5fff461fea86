// Resident memory of the editor while the user switches pages: MUSIC and MIC in
// turn, offline, with the real dispatch behind the window.
#include "sonavel/session/editor_session.h"
#include "sonavel/ui/editor/build_editor.h"
#include "sonavel/ui/main_window.h"
#include "sonavel/ui/style.h"
#include "tests/common/scratch_window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using namespace dq5;

long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

struct PageSwitcher {
    PageSwitcher() {
        editor = ui::BuildEditor(session, test::ScratchWindowSetup(dir.path()));
        window = &editor->Main();
        window->show();
        QApplication::processEvents();
    }
    PageSwitcher(const PageSwitcher&) = delete;
    PageSwitcher& operator=(const PageSwitcher&) = delete;

    void Navigate(int tag) {
        const auto& t = window->Tables();
        window->FormMusTabBtnClick(
            window->Widget(t.NavigationButtons[static_cast<std::size_t>(tag)]));
        QApplication::processEvents(); // deferred deletes and repaints run as in the program
    }

    QTemporaryDir dir;
    EditorSession session;
    std::unique_ptr<ui::Editor> editor;
    ui::TForm1* window = nullptr;
};

// 1,000 switches per run; the first 50 warm the caches, the growth after them is
// what a long session accumulates.
void BM_PageSwitchResidentGrowth(benchmark::State& state) {
    const int switches = static_cast<int>(state.range(0));
    constexpr int WarmUp = 50;
    double growthKib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PageSwitcher e;
        state.ResumeTiming();
        long afterWarmUp = 0;
        for (int i = 0; i < switches; ++i) {
            e.Navigate(i % 2 == 0 ? 2 : 0); // MIC, MUSIC
            if (i + 1 == WarmUp) {
                afterWarmUp = ResidentBytes();
            }
        }
        growthKib = static_cast<double>(ResidentBytes() - afterWarmUp) / 1024.0;
    }
    state.counters["rss_growth_kib"] = growthKib;
    state.counters["per_switch_kib"] = growthKib / (switches - WarmUp);
}
BENCHMARK(BM_PageSwitchResidentGrowth)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ui::ApplyDarkStyle(app); // as the program does: the style sheet takes part in every restyle
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
