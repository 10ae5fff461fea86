#!/usr/bin/env bash
# Start-up of the editor: time from process start to the main window shown (after
# FormShow) and resident memory at that moment, offscreen, over RUNS starts.
# Goals: under 400 ms and under 120 MB.
#   bench/sonavel_startup.sh [RUNS]      (default 10; SONAVEL=path overrides the binary)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${SONAVEL:-$here/build/release/sonavel/ui/Sonavel}
runs=${1:-10}
[ -x "$bin" ] || { echo "sonavel_startup: $bin not built" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$bin" "$work/Sonavel" # its language file and folders go beside the copy
ms=() kib=()
for ((i = 0; i < runs; i++)); do
  # The link search stays on loopback: port 1 of 127.0.0.1 answers nothing.
  out=$(QT_QPA_PLATFORM=offscreen "$work/Sonavel" --tcp 127.0.0.1:1 --startup-report 2>/dev/null)
  ms+=("$(awk '/^window_shown_ms/ {print $2}' <<<"$out")")
  kib+=("$(awk '/^resident_kib/ {print $2}' <<<"$out")")
done
printf '%s\n' "${ms[@]}" | sort -n | awk -v n="$runs" '
  { v[NR] = $1 } END { printf "window shown: median %.0f ms, min %.0f ms, max %.0f ms (%d runs; goal < 400 ms)\n", v[int((n + 1) / 2)], v[1], v[n], n }'
printf '%s\n' "${kib[@]}" | sort -n | awk -v n="$runs" '
  { v[NR] = $1 } END { printf "resident memory: median %.1f MB, max %.1f MB (goal < 120 MB)\n", v[int((n + 1) / 2)] / 1024, v[n] / 1024 }'
