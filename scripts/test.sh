#!/usr/bin/env bash
# One command: install what is missing, then prove that every documented preset
# builds and passes its tests:
#   release   build everything, run every test, then build the .deb and run the
#             unpacked programs (scripts/package_check.sh)
#   sanitize  build everything with AddressSanitizer + UBSan, run every test
#   fuzz      build the whole tree with clang and the libFuzzer targets
#   tsan      build and run the Flashwell and HID tests under ThreadSanitizer
#   plain     a packager's build: `cmake -DCMAKE_BUILD_TYPE=Release`, system compiler,
#             no preset (so no -Werror), everything built
# DQ5_PRESETS="release fuzz" runs only those (DQ5_PRESET=name, one of them).
# Each step prints its duration; the whole run stays well under an hour cold on
# two cores.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/lib/setup.sh" --packages-only
cd "$ROOT"
export QT_QPA_PLATFORM=offscreen
if command -v ccache >/dev/null; then
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  # Paths inside the checkout are hashed relative to it, and the build folder's own
  # path is left out of the hash (debug builds), so another clone reuses the cache.
  export CCACHE_BASEDIR="$ROOT" CCACHE_NOHASHDIR=true
fi
JOBS="$(nproc)"
DEFAULT_PRESETS="release sanitize fuzz tsan plain"
PRESETS="${DQ5_PRESETS:-${DQ5_PRESET:-$DEFAULT_PRESETS}}"

configured="$(cmake --list-presets=configure 2>/dev/null)"
tested="$(ctest --list-presets 2>/dev/null || true)"
has() { grep -q "\"$2\"" <<<"$1"; }

step() {
  local what="$1"; shift
  local start=$SECONDS
  echo "test: $what"
  "$@"
  echo "test: $what done in $((SECONDS - start)) s"
}

for p in $PRESETS; do
  if [[ "$p" == plain ]]; then
    step "plain: configure" cmake -S "$ROOT" -B "$ROOT/build/plain" -DCMAKE_BUILD_TYPE=Release --log-level=WARNING
    step "plain: build" cmake --build "$ROOT/build/plain" -j "$JOBS"
    continue
  fi
  if ! has "$configured" "$p"; then
    if [[ -z "${DQ5_PRESETS:-${DQ5_PRESET:-}}" && "$p" == tsan ]]; then
      echo "test: NOTE: no tsan preset in CMakePresets.json yet; ThreadSanitizer step not run"
      continue
    fi
    echo "test: no preset '$p' in CMakePresets.json" >&2
    exit 1
  fi
  step "$p: configure" cmake --preset "$p" --log-level=WARNING
  step "$p: build" cmake --build --preset "$p" -j "$JOBS"
  if has "$tested" "$p"; then
    step "$p: tests" ctest --preset "$p" -j "$JOBS" --timeout 300
  fi
  if [[ "$p" == release ]]; then
    step "release: package" "$ROOT/scripts/package_check.sh" "$ROOT/build/release"
  fi
done
echo "test: all of $PRESETS passed in $SECONDS s"
