// Save and load of a full parameter file (1640 lines), on disk and in memory.
#include "sonavel/files/param_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class QuietUi : public dq5::FileUi {
public:
    void ShowFileMessage(const dq5::FileResult&) override {}
    void DisCheckWindow(int) override {}
};

struct Setup {
    Setup() {
        dir = fs::temp_directory_path() / ("dq5_bench_files_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (int m = 0; m < dq5::ModuleCount; ++m) {
            for (int s = 0; s < dq5::SlotRoom; ++s) {
                store.SetDeviceValue(dq5::MakeAddr(m, s), (m * 131 + s * 7) % 2000 - 300);
            }
        }
    }
    ~Setup() { fs::remove_all(dir); }
    fs::path dir;
    dq5::ParameterStore store;
    QuietUi ui;
};

void BM_SaveParamFile(benchmark::State& state) {
    Setup s;
    dq5::ParamFiles files({s.dir, s.dir}, s.store, s.ui);
    dq5::LineBuffer buffer;
    for (auto _ : state) {
        if (!files.SaveParamFile(dq5::FileKind::Param, "bench", buffer).Ok()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveParamFile)->Unit(benchmark::kMicrosecond);

void BM_LoadParamFile(benchmark::State& state) {
    Setup s;
    dq5::ParamFiles files({s.dir, s.dir}, s.store, s.ui);
    dq5::LineBuffer buffer;
    files.SaveParamFile(dq5::FileKind::Param, "bench", buffer);
    for (auto _ : state) {
        if (!files.LoadParamFile(dq5::FileKind::Param, "bench", buffer).Ok()) {
            state.SkipWithError("load failed");
            break;
        }
    }
}
BENCHMARK(BM_LoadParamFile)->Unit(benchmark::kMicrosecond);

void BM_EncodeParamFile(benchmark::State& state) {
    Setup s;
    dq5::LineBuffer buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            dq5::EncodeParamFile(dq5::FileKind::Param, s.store.DeviceMirror(), buffer));
    }
}
BENCHMARK(BM_EncodeParamFile)->Unit(benchmark::kMicrosecond);

void BM_LoadFileBytes(benchmark::State& state) {
    Setup s;
    dq5::LineBuffer buffer;
    const std::string bytes =
        dq5::EncodeParamFile(dq5::FileKind::Param, s.store.DeviceMirror(), buffer);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            dq5::LoadFileBytes(dq5::FileKind::Param, bytes, buffer, s.store).Ok());
    }
}
BENCHMARK(BM_LoadFileBytes)->Unit(benchmark::kMicrosecond);

} // namespace
