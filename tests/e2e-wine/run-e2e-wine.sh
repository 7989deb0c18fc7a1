#!/usr/bin/env bash
# The Wine end-to-end test: cross-builds the fake messenger and the driver
# with MinGW-w64, then runs both under Wine inside Wine's virtual desktop on
# a private Xvfb display, and prints the driver's pass/fail summary.
#
#   run-e2e-wine.sh <source folder> <work folder> [native width comparer]
#
# With the comparer, the GBK widths the Win32 build wrote are checked against
# the native build's.
#
# Wine's output always goes to files: a pipe would be held open by the
# wineserver and hang the caller.
set -uo pipefail
src="$(cd "$1" && pwd)"
mkdir -p "$2"
work="$(cd "$2" && pwd)"
logs="$work/logs"
run="$work/run"
rm -rf "$logs" "$run"
mkdir -p "$logs" "$run"

fail() { echo "e2e-wine: FAIL ($*)"; exit 1; }

# 1. Cross-build (incremental after the first time).
# Kept compiled objects are used when ccache is there (see scripts/test).
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$src"
  # The build folder's own path stays out of the key too (debug builds put
  # it in), so another clone hits; its debug info then names the first one.
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$work/xbuild/build.ninja" ]; then
  cmake -S "$src" -B "$work/xbuild" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_WERROR=ON "${launcher[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" >"$logs/configure.log" 2>&1 \
    || { tail -n 30 "$logs/configure.log"; fail "cross configure"; }
fi
cmake --build "$work/xbuild" --target fake-messenger-win32 quillet-e2e-driver >"$logs/build.log" 2>&1 \
  || { grep -E "error|FAILED" "$logs/build.log" | head -n 40; fail "cross build"; }
driver="$work/xbuild/tests/e2e-wine/quillet-e2e-driver.exe"
fake="$work/xbuild/tools/fake-messenger-win32/fake-messenger-win32.exe"

# 2. A private X display.
xvfb_pid=""
cleanup() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k >/dev/null 2>&1 || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$run/display" >"$logs/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$run/display" ] && break; sleep 0.1; done
[ -s "$run/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$run/display")"

# 3. A Wine prefix of our own, made once, with the virtual desktop switched on
# (without a window manager every destroyed window would cost 2 s).
export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.quillet-ready" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >"$logs/wineboot.log" 2>&1 || fail "wineboot"
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Quillet /f >"$logs/reg1.log" 2>&1 || fail "reg add"
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Quillet /d 1600x1200 /f >"$logs/reg2.log" 2>&1 || fail "reg add"
  wineserver -w
  touch "$WINEPREFIX/.quillet-ready"
fi
# Wine ignores the error mode and hands every unhandled exception to its
# crash debugger, whose dialog would hold a crashed program until someone
# closes it; without the dialog the program ends with its exception status,
# as on Windows without its fault dialog.
if [ ! -f "$WINEPREFIX/.quillet-no-crash-dialog" ]; then
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >"$logs/reg3.log" 2>&1 \
    || fail "reg add"
  wineserver -w
  touch "$WINEPREFIX/.quillet-no-crash-dialog"
fi

# 4. The driver starts the fake messenger itself and writes results.txt.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
start=$(date +%s)
wine "$driver" "$(winpath "$fake")" "$(winpath "$run")" >"$logs/driver.out" 2>"$logs/driver.err"
rc=$?
wineserver -k >/dev/null 2>&1 || true
end=$(date +%s)

if [ -f "$run/results.txt" ]; then
  cat "$run/results.txt"
else
  echo "no results file; driver output in $logs"
fi
echo "e2e-wine: driver exit code $rc, $((end - start)) s under Wine"
widths_rc=0
if [ -n "${3:-}" ]; then
  "$3" "$run/gbk-widths-cp936.txt"
  widths_rc=$?
fi
[ "$rc" -eq 0 ] || exit 1
grep -q '^e2e-wine: PASS' "$run/results.txt" || exit 1
[ "$widths_rc" -eq 0 ] || exit 1
