#!/usr/bin/env bash
# One command: install what is missing, build everything, run every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/lib/setup.sh"
cd "$ROOT"
export QT_QPA_PLATFORM=offscreen
ctest --preset "${DQ5_PRESET:-release}" -j "$(nproc)" --timeout 300
