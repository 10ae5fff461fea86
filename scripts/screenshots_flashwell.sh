#!/usr/bin/env bash
# Pictures of Flashwell's dialog (both languages: not connected, connected,
# a repetition during a transfer, a failed transfer) for people to look at.
# Usage: scripts/screenshots_flashwell.sh [OUTPUT_FOLDER]   (default build/screenshots/flashwell)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="$ROOT/build/${DQ5_PRESET:-release}"
OUT="${1:-$ROOT/build/screenshots/flashwell}"
cmake --build "$BIN" --target flashwell_screenshots
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$BIN/tests/flashwell/flashwell_screenshots" "$OUT"
