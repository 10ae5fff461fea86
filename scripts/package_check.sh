#!/usr/bin/env bash
# Builds the .deb in a build folder (default build/release), checks its contents and
# control data, unpacks it into a scratch root and runs the unpacked programs from
# there: --version of each, then the editor offscreen against the unpacked dq5sim on
# loopback with a scratch home, which must go online.
#   scripts/package_check.sh [BUILD_FOLDER]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build/release}" && pwd)"
SCRATCH="$(mktemp -d "${TMPDIR:-/tmp}/dq5-package.XXXXXX")"
SIM_PID=""
EDITOR_PID=""
cleanup() {
  for pid in $EDITOR_PID $SIM_PID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  chmod -R u+w "$SCRATCH" 2>/dev/null || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
fail() {
  echo "package_check: $*" >&2
  exit 1
}

# 1. The package.
rm -rf "$BUILD/package"
(cd "$BUILD" && cpack -G DEB -B "$BUILD/package" >"$SCRATCH/cpack.log" 2>&1) ||
  { cat "$SCRATCH/cpack.log" >&2; fail "cpack -G DEB failed in $BUILD"; }
shopt -s nullglob
debs=("$BUILD"/package/*.deb)
shopt -u nullglob
((${#debs[@]} == 1)) || fail "expected one .deb in $BUILD/package, found ${#debs[@]}"
DEB="${debs[0]}"
echo "package_check: $(basename "$DEB"), $(du -k "$DEB" | cut -f1) KiB"

# 2. Control data: computed runtime dependencies and the udev reload after install.
info="$(dpkg-deb -I "$DEB")"
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
echo "package_check: Depends: $depends"
for lib in libqt6widgets6 libqt6network6 libqt6serialport6 libhidapi-hidraw0 libudev1 libc6; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib (shlibdeps not run?)"
done
grep -q "postinst" <<<"$info" || fail "no postinst in the package"

# 3. Every installed file.
listing="$(dpkg-deb -c "$DEB" | awk '{print $6}')"
# The program folder as configured (relative to the package's /usr, or absolute).
APP="$(sed -n 's/^DQ5_INSTALL_APPDIR:[A-Z]*=//p' "$BUILD/CMakeCache.txt")"
[[ -n "$APP" ]] || fail "no DQ5_INSTALL_APPDIR in $BUILD/CMakeCache.txt"
if [[ "$APP" == /* ]]; then APP="${APP#/}"; else APP="usr/$APP"; fi
expected=(
  "$APP/Sonavel" "$APP/Flashwell/Flashwell-CN" "$APP/Flashwell/Flashwell-EN"
  usr/bin/dq5ctl usr/bin/dq5sim usr/bin/sonavel usr/bin/flashwell
  usr/share/applications/sonavel.desktop usr/share/applications/flashwell-cn.desktop
  usr/share/applications/flashwell-en.desktop
  usr/lib/udev/rules.d/70-dq5.rules
  usr/share/man/man1/dq5ctl.1.gz usr/share/man/man1/dq5sim.1.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/sonavel.png"
    "usr/share/icons/hicolor/${size}x${size}/apps/flashwell.png")
done
for f in "${expected[@]}"; do
  grep -qx "\./$f" <<<"$listing" || fail "$f is not in the package"
done
# The help documents: required once the build renders them.
help_docs=0
for f in dq5_help.pdf dq5_help_en.pdf; do
  if grep -qx "\./$APP/$f" <<<"$listing"; then
    help_docs=$((help_docs + 1))
  elif [[ -n "$(find "$BUILD" -path "$BUILD/package" -prune -o -name "$f" -print -quit)" ]]; then
    fail "$APP/$f is built but not in the package"
  else
    echo "package_check: NOTE: this build renders no $f"
  fi
done
echo "package_check: $(grep -c '[^/]$' <<<"$listing") files listed"

# 4. Unpacked: the programs run from the scratch root, with no display for --version.
R="$SCRATCH/root"
dpkg-deb -x "$DEB" "$R"
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
for p in "$APP/Sonavel" "$APP/Flashwell/Flashwell-CN" "$APP/Flashwell/Flashwell-EN" \
  usr/bin/dq5ctl usr/bin/dq5sim usr/bin/sonavel usr/bin/flashwell; do
  out="$(cd "$SCRATCH" && nodisplay "$R/$p" --version 2>&1)" || fail "$p --version: $out"
  grep -q "1\.2\.0" <<<"$out" || fail "$p --version printed '$out'"
done
out="$(nodisplay "$R/usr/bin/sonavel" --help 2>&1)" || fail "sonavel --help: $out"
for case in "zh_CN.UTF-8:Chinese" "en_US.UTF-8:English" "C:English"; do
  out="$(LC_ALL="" LC_MESSAGES="" LANG="${case%%:*}" nodisplay "$R/usr/bin/flashwell" --help 2>&1)"
  grep -q "(${case##*:})" <<<"$out" || fail "flashwell with LANG=${case%%:*} is not the ${case##*:} build"
done
for entry in sonavel flashwell-cn flashwell-en; do
  exec_path="$(sed -n 's/^Exec=//p' "$R/usr/share/applications/$entry.desktop")"
  [[ -x "$R$exec_path" ]] || fail "$entry.desktop starts '$exec_path', which the package lacks"
done

# 5. The unpacked editor, started from another folder with a scratch home, goes online
# against the unpacked simulator: only an online editor polls the processor's status.
# As after an install, the program folder is not writable by the user (root runs the
# editor as nobody), so the user's files must land in the scratch home.
home="$SCRATCH/home"
mkdir -p "$home" "$SCRATCH/elsewhere"
chmod -R a-w "$R/$APP"
as_user=()
if (($(id -u) == 0)); then
  chmod 755 "$SCRATCH"
  chown 65534:65534 "$home" "$SCRATCH/elsewhere"
  chmod 700 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
sim_out="$SCRATCH/sim.out"
"$R/usr/bin/dq5sim" --tcp-port 0 --log "$SCRATCH/sim.log" >"$sim_out" 2>&1 &
SIM_PID=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.*"tcp_port":\([0-9]*\).*/\1/p' "$sim_out" | head -n1)"
  [[ -n "$port" ]] && break
  kill -0 "$SIM_PID" 2>/dev/null || fail "dq5sim did not start: $(cat "$sim_out")"
  sleep 0.1
done
[[ -n "$port" ]] || fail "dq5sim named no TCP port"
(cd "$SCRATCH/elsewhere" &&
  exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    "${as_user[@]}" "$R/usr/bin/sonavel" --tcp "127.0.0.1:$port" --quit-after 120) \
  >"$SCRATCH/sonavel.out" 2>&1 &
EDITOR_PID=$!
online=""
for _ in $(seq 1200); do
  if grep -q '"request":"status_poll"' "$SCRATCH/sim.log" 2>/dev/null; then
    online=yes
    break
  fi
  kill -0 "$EDITOR_PID" 2>/dev/null || break
  sleep 0.1
done
kill "$EDITOR_PID" 2>/dev/null || true
wait "$EDITOR_PID" || true
EDITOR_PID=""
kill "$SIM_PID"
wait "$SIM_PID" || true
SIM_PID=""
[[ -n "$online" ]] ||
  fail "the unpacked editor did not go online against dq5sim on 127.0.0.1:$port: $(cat "$SCRATCH/sonavel.out")"
[[ -d "$home/.local/share/Sonavel/Mode" ]] ||
  fail "the editor made no Mode folder in the scratch home"
[[ -z "$(ls -A "$SCRATCH/elsewhere")" ]] || fail "the editor wrote into the folder it was started in"
echo "package_check: the unpacked editor went online against dq5sim on 127.0.0.1:$port" \
  "(updater beside it, $help_docs of 2 help documents)"
echo "package_check: $DEB passed"
