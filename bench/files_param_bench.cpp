// Save and load of a full parameter file (1640 lines) through the session, on disk and
// in memory.
#include "sonavel/files/param_files.h"
#include "sonavel/session/editor_session.h"
#include "tests/common/mirror_pattern.h"
#include "tests/common/session_access.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Setup {
    // Each process gets its own directory through its pid; the destructor removes it with every
    // saved file.
    Setup() {
        dir = fs::temp_directory_path() / ("dq5_bench_files_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Both the standalone store and the session's store get the same pattern, so the in-memory
        // and the through-session benchmarks work on equal data.
        dq5::FillPattern(store, 0);
        dq5::FillPattern(dq5::SessionTestAccess::Store(session), 0);
    }
    ~Setup() { fs::remove_all(dir); }
    fs::path dir;
    dq5::ParameterStore store;
    dq5::EditorSession session; // offline: a load is checked and kept, not written
};

void BM_SaveParamFile(benchmark::State& state) {
    Setup s;
    dq5::LineBuffer buffer;
    for (auto _ : state) {
        // Each iteration overwrites the same file; on failure the loop is left at once, so a
        // broken save is reported rather than timed.
        if (!s.session.SaveFile(dq5::FileKind::Param, s.dir / "bench.Nddt", buffer).Ok()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveParamFile)->Unit(benchmark::kMicrosecond);

void BM_LoadParamFile(benchmark::State& state) {
    Setup s;
    dq5::LineBuffer buffer;
    // The file is saved once before timing so there is something to load; a failed save shows up
    // as a load failure.
    s.session.SaveFile(dq5::FileKind::Param, s.dir / "bench.Nddt", buffer);
    for (auto _ : state) {
        if (!s.session.LoadFile(dq5::FileKind::Param, s.dir / "bench.Nddt", buffer).Ok()) {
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
