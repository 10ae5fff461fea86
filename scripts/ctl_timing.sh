#!/usr/bin/env bash
# Times `dq5ctl get 0/1` and `dq5ctl set 0/1=5` against dq5sim over TCP on
# loopback (goal: each under 2 s), and a full `read` for comparison.
# Usage: scripts/ctl_timing.sh [RUNS]   (default 5; build/${DQ5_PRESET:-release} must be built)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="$ROOT/build/${DQ5_PRESET:-release}/tools"
RUNS="${1:-5}"
SIM="$BIN/dq5sim/dq5sim"
CTL="$BIN/dq5ctl/dq5ctl"
[[ -x "$SIM" && -x "$CTL" ]] || { echo "ctl_timing: build dq5sim and dq5ctl first" >&2; exit 1; }

out="$(mktemp)"
"$SIM" --tcp-port 0 >"$out" 2>/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 50); do grep -q tcp_port "$out" && break; sleep 0.1; done
port="$(grep -o '"tcp_port":[0-9]*' "$out" | grep -o '[0-9]*$')"
[[ -n "$port" ]] || { echo "ctl_timing: dq5sim did not start" >&2; exit 1; }

# Median wall time of RUNS runs of the command, in seconds.
time_cmd() {
  local times=()
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s.%N)
    "$CTL" --tcp "127.0.0.1:$port" -q "$@" >/dev/null
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)]}'
}

printf 'get 0/1    median %s s over %s runs\n' "$(time_cmd get 0/1)" "$RUNS"
printf 'set 0/1=5  median %s s over %s runs\n' "$(time_cmd set 0/1=5)" "$RUNS"
RUNS=1
printf 'read       %s s (one run)\n' "$(time_cmd read)"
