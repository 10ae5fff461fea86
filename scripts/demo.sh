#!/usr/bin/env bash
# One command: install what is missing, build everything, then show it working
# against the simulated processor. Without a display it runs under Xvfb and
# leaves a screenshot in build/demo/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$ROOT/scripts/lib/setup.sh"

BIN="$ROOT/build/${DQ5_PRESET:-release}"
OUT="$ROOT/build/demo"
mkdir -p "$OUT"
SIM="$BIN/tools/dq5sim/dq5sim"
CTL="$BIN/tools/dq5ctl/dq5ctl"
EDITOR="$BIN/sonavel/ui/Sonavel"

if [[ ! -x "$SIM" ]]; then
  echo "demo: built; the simulated processor is not part of this build yet."
  exit 0
fi

SIM_PID=""
cleanup() { [[ -n "$SIM_PID" ]] && kill "$SIM_PID" 2>/dev/null || true; }
trap cleanup EXIT

# Start the simulator on a free port and read its endpoints line.
coproc SIMP { exec "$SIM" --tcp-port 0 --log "$OUT/dq5sim.log"; }
SIM_PID=$SIMP_PID
read -r -t 10 endpoints <&"${SIMP[0]}" || { echo "demo: dq5sim did not start"; exit 1; }
echo "demo: dq5sim running: $endpoints"
PORT=$(sed -E 's/.*"tcp_port":([0-9]+).*/\1/' <<<"$endpoints")

if [[ -x "$EDITOR" ]]; then
  if [[ -z "${DISPLAY:-}" ]]; then
    echo "demo: no display; running the editor under Xvfb, screenshot in $OUT"
    xvfb-run -a -s "-screen 0 1280x800x24" "$EDITOR" --tcp "127.0.0.1:$PORT" --screenshot "$OUT/sonavel.png" --quit-after 15
  else
    "$EDITOR" --tcp "127.0.0.1:$PORT"
  fi
elif [[ -x "$CTL" ]]; then
  # Shape microphone 1: a 60 Hz high-pass, +10 dB near 200 Hz, -12 dB near 500 Hz.
  echo "demo: writing a few microphone 1 settings with dq5ctl set"
  "$CTL" --tcp "127.0.0.1:$PORT" set 3/9=4 3/10=60 3/42=170 3/57=60
  echo "demo: reading the whole simulated processor with dq5ctl read"
  "$CTL" --tcp "127.0.0.1:$PORT" read --json "$OUT/state.json"
  "$CTL" curve --json "$OUT/state.json" --module 3 --png "$OUT/mic1_curve.png"
  echo "demo: full state in $OUT/state.json, microphone 1 response in $OUT/mic1_curve.png"
else
  echo "demo: simulator started; the command-line tool is not part of this build yet."
fi
