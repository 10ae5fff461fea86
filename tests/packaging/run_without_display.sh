#!/bin/sh
# Runs a program with no display of any kind and checks that it succeeds and that
# its standard output matches a pattern: run_without_display.sh PATTERN PROGRAM ARGS...
pattern=$1
shift
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" 2>&1)
rc=$?
printf '%s\n' "$out"
if [ "$rc" -ne 0 ]; then
    echo "run_without_display: '$*' exited with $rc" >&2
    exit 1
fi
if ! printf '%s\n' "$out" | grep -Eq -- "$pattern"; then
    echo "run_without_display: no line of '$*' matches '$pattern'" >&2
    exit 1
fi
