#!/usr/bin/env bash
# Start time, memory and idle cost of the whole program under Xvfb with a
# window manager: five starts on the first-start database, five on one with
# 10,000 more items; then, beside the fake messenger's windows, one run that
# idles with the panel free and with it docked (CPU, wake-ups, memory by
# mapping: bench/idle-figures.sh), times the docking and the send button's
# overhead (bench_dock). A peer tray program (copyq, when installed) idles
# beside it through the free stretch and is measured the same way.
#   bench/app-startup.sh [BUILD_DIR]   (default: build)
# IDLE_SECONDS (default 60) sets each idle stretch, DOCK_ROUNDS (default 20)
# the docking rounds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bench="$build/bench/bench_app"
dock="$build/bench/bench_dock"
messenger="$build/tools/fake-messenger-x11/fake-messenger-x11"
for tool in "$bench" "$dock" "$messenger"; do
  [ -x "$tool" ] || { echo "build it first: $tool" >&2; exit 1; }
done
idle="${IDLE_SECONDS:-60}"
rounds="${DOCK_ROUNDS:-20}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sample" "$work/large"
"$bench" prepare "$work/sample" 0
"$bench" prepare "$work/large" 10000

export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
export BENCH="$bench" DOCK="$dock" MESSENGER="$messenger" WORK="$work" IDLE="$idle" ROUNDS="$rounds"
export FIGURES="$root/bench/idle-figures.sh"
xvfb-run -a -s "-screen 0 1600x900x24" bash -c '
  openbox >/dev/null 2>&1 & sleep 1
  for db in sample large; do
    for i in 1 2 3 4 5; do echo "$db $("$BENCH" run "$WORK/$db" 1)"; done
  done

  FAKE_MESSENGER_TIMES="$WORK/messenger.times" "$MESSENGER" windows "$WORK/messenger.log" "$WORK/windows.ready" & messenger=$!
  for _ in $(seq 100); do [ -s "$WORK/windows.ready" ] && break; sleep 0.1; done
  window() { awk -v t="$1" "\$1 == t {print \$2}" "$WORK/windows.ready"; }

  # Ended by the TERM below before its own report: its words stay in run.out.
  "$BENCH" run "$WORK/sample" $((2 * IDLE + 60)) >"$WORK/run.out" 2>&1 & app=$!
  sleep 8
  peer=""
  if command -v copyq >/dev/null; then copyq >/dev/null 2>&1 & peer=$!; fi
  "$DOCK" activate "$(window other-program)"; sleep 2
  if [ -n "$peer" ]; then "$FIGURES" "$peer" "$IDLE" peer_copyq_free >"$WORK/peer.out" & peerfigures=$!; fi
  "$FIGURES" "$app" "$IDLE" idle_free
  if [ -n "$peer" ]; then
    wait "$peerfigures"; cat "$WORK/peer.out"
    kill "$peer"; wait "$peer" 2>/dev/null || true
  fi
  "$DOCK" activate "$(window wechat-main)"; sleep 2
  "$FIGURES" "$app" "$IDLE" idle_docked | head -n 2
  "$DOCK" latency "$WORK/windows.ready" "$ROUNDS"
  "$DOCK" send "$WORK/windows.ready" "$WORK/messenger.times" "$ROUNDS"
  kill -TERM "$app"; wait "$app" || true
  kill "$messenger"; wait "$messenger" 2>/dev/null || true
'
