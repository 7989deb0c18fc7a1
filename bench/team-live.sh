#!/usr/bin/env bash
# How soon a lead's new team reply shows in an agent's panel: the two whole
# programs under Xvfb with a window manager, a private Firebird server
# (firebird3.0-server), ROUNDS (default 10) replies added through the
# lead's dialog; each round's time and the median (bench_team_live).
#   bench/team-live.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
bench="$build/bench/bench_team_live"
program="$build/src/quillet"
tool="$build/src/quillet-team"
for file in "$bench" "$program" "$tool"; do
  [ -x "$file" ] || { echo "build it first: $file" >&2; exit 1; }
done
export BENCH="$bench" PROGRAM="$program" TOOL="$tool" ROUNDS="${ROUNDS:-10}"
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  openbox --sm-disable >/dev/null 2>&1 & manager=$!
  sleep 1
  status=0
  "$BENCH" "$PROGRAM" "$TOOL" "$ROUNDS" || status=$?
  kill "$manager"; wait "$manager" 2>/dev/null || true
  exit "$status"
'
