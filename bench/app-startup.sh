#!/usr/bin/env bash
# Start time, memory and idle CPU of the whole program under Xvfb with a
# window manager: five starts on the first-start database, five on one with
# 10,000 more items, then one 60 s idle run.
#   bench/app-startup.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bench="$build/bench/bench_app"
[ -x "$bench" ] || { echo "build bench_app first: cmake --build $build --target bench_app" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sample" "$work/large"
"$bench" prepare "$work/sample" 0
"$bench" prepare "$work/large" 10000

export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb-run -a -s "-screen 0 1600x900x24" bash -c '
  openbox >/dev/null 2>&1 & sleep 1
  for db in sample large; do
    for i in 1 2 3 4 5; do echo "$db $("$0" run "$1/$db" 1)"; done
  done
  echo "idle $("$0" run "$1/sample" 60)"
' "$bench" "$work"
