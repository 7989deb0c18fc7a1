#!/usr/bin/env bash
# What an idle process costs: CPU and wake-ups over a stretch of time, then
# its memory from smaps_rollup and, by mapping, from smaps.
#   bench/idle-figures.sh PID SECONDS [LABEL]
# CPU is the threads' run time from schedstat (nanoseconds); wake-ups are the
# voluntary context switches of all threads.
set -euo pipefail
pid="$1"
seconds="$2"
label="${3:-idle}"

# One line per thread: id, run time (ns), voluntary switches.
sample() {
  local t run
  for t in /proc/"$pid"/task/*; do
    read -r run _ <"$t/schedstat" 2>/dev/null || continue
    echo "${t##*/} $run $(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null || echo 0)"
  done
}

sample >"${TMPDIR:-/tmp}/idle-figures.$$.0"
t0=$(date +%s%N)
sleep "$seconds"
sample >"${TMPDIR:-/tmp}/idle-figures.$$.1"
t1=$(date +%s%N)
# Threads that ran through the whole stretch; one that came or went counts
# from zero or up to its last sample.
awk -v l="$label" -v wall=$((t1 - t0)) '
  FNR == NR { ns0[$1] = $2; sw0[$1] = $3; next }
  { ns += $2 - ns0[$1]; sw += $3 - sw0[$1]; n++ }
  END { printf "%s idle_cpu_percent=%.4f wakeups_per_s=%.2f threads=%d over_s=%.1f\n", l, ns / wall * 100, sw / (wall / 1e9), n, wall / 1e9 }
' "${TMPDIR:-/tmp}/idle-figures.$$.0" "${TMPDIR:-/tmp}/idle-figures.$$.1"
rm -f "${TMPDIR:-/tmp}/idle-figures.$$.0" "${TMPDIR:-/tmp}/idle-figures.$$.1"

# The whole process, then by mapping: resident, proportional and private
# (clean + dirty) kilobytes; anonymous mappings and the heap by their name.
awk -v l="$label" '
  /^Rss:/ {r=$2} /^Pss:/ {p=$2} /^Private_Clean:/ {pc=$2} /^Private_Dirty:/ {pd=$2}
  END { printf "%s memory rss_mb=%.1f pss_mb=%.1f private_mb=%.1f\n", l, r/1024, p/1024, (pc+pd)/1024 }
' /proc/"$pid"/smaps_rollup
awk -v l="$label" '
  /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]"; sub(/.*\//, "", name); next }
  /^Rss:/ { rss[name] += $2 } /^Pss:/ { pss[name] += $2 }
  /^Private_Clean:/ || /^Private_Dirty:/ { priv[name] += $2 }
  END { for (n in rss) if (priv[n] >= 256) printf "%s mapping %8.1f %8.1f %8.1f  %s\n", l, rss[n]/1024, pss[n]/1024, priv[n]/1024, n }
' /proc/"$pid"/smaps | sort -k5 -n -r | sed "1i $label mapping   rss_mb   pss_mb  priv_mb  (private >= 0.25 MB)"
