#!/usr/bin/env bash
# The running program with 16 channels of D1 live, measured as a user would from /proc: the recorder
# simulator (16 channels, 704 x 480, 30 fps) and the program on a private Xvfb screen, connected through the
# connect dialog with real input; once every cell shows its channel, the program's CPU time is read from
# /proc/PID/stat over SECONDS (per thread as well, by thread name), next to libavcodec alone decoding the same
# streams at the same pace (bench_live's paced baseline, run afterwards in the same way), and the ratio of the
# two.
#
#   bench/live_program.sh [BUILD_DIR] [SECONDS]      (defaults: build, 30)
#
# Shares are of one core (100 % = one core busy). The machine is shared: give the load average with the
# figures, and compare figures of one run.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
seconds=${2:-30}
program=$build/bin/zr7400 simulator=$build/bin/recorder-sim checker=$build/tests/zr_program_check
grabber=$build/tools/zr_screengrab bench=$build/bin/bench_live
for f in "$program" "$simulator" "$checker" "$grabber"; do
  [ -x "$f" ] || { echo "live_program: $f is missing (build zr7400 recorder-sim zr_program_check zr_screengrab)" >&2; exit 2; }
done
out_dir=$build/bench-out
mkdir -p "$out_dir"
failure_prefix="$out_dir/live-program-failure"

harness_name=live_program
# shellcheck source=../tests/e2e/program/harness.sh
source "$root/tests/e2e/program/harness.sh"
harness_init

clk_tck=$(getconf CLK_TCK)
# CPU ticks (user + system) of a process or thread from its stat file; the name field may hold spaces.
ticks_of() { # STAT-FILE
  local s
  s=$(cat "$1" 2>/dev/null) || { echo 0; return; }
  s=${s##*) }
  set -- $s
  echo $((${12} + ${13}))
}
# One line per thread: "NAME TICKS".
thread_ticks() { # PID
  local t name
  for t in /proc/"$1"/task/*; do
    name=$(cat "$t/comm" 2>/dev/null) || continue
    echo "$name $(ticks_of "$t/stat")"
  done
}

start_xvfb
start_simulator --channels 16 --size 704x480 --fps 30
start_program
wait_main_window
connect_through_dialog "$out_dir/live-program-typed.png"

step="waiting for the live pictures of 16 channels"
live=""
deadline=$((SECONDS + 180))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended during live view"
  find_main_window || fail "the main window is gone"
  if grab "$tmp/shot.png" &&
    "$checker" cells "$tmp/shot.png" "$main_x" "$main_y" "$main_w" "$main_h" >"$tmp/cells.txt" 2>&1; then
    live=1
    break
  fi
  sleep 1
done
[ -n "$live" ] || fail "not every cell showed its channel within 180 s"
log "all 16 cells show their channels"
[ "$(cat /proc/"$prog_pid"/comm 2>/dev/null)" = zr7400 ] || fail "process $prog_pid is not the program"

step="measuring"
sleep 3 # settled
thread_ticks "$prog_pid" >"$tmp/threads0"
prog0=$(ticks_of /proc/"$prog_pid"/stat)
sim0=$(ticks_of /proc/"$sim_pid"/stat)
load0=$(cut -d' ' -f1-3 /proc/loadavg)
sleep "$seconds"
prog1=$(ticks_of /proc/"$prog_pid"/stat)
sim1=$(ticks_of /proc/"$sim_pid"/stat)
thread_ticks "$prog_pid" >"$tmp/threads1"
load1=$(cut -d' ' -f1-3 /proc/loadavg)
kill -0 "$prog_pid" 2>/dev/null || fail "the program ended while it was measured"

share() { # TICKS -> percent of one core over the measured seconds
  awk -v t="$1" -v hz="$clk_tck" -v s="$seconds" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
}
echo "load average before: $load0  after: $load1"
echo "program (zr7400): $(share $((prog1 - prog0))) % of one core over $seconds s"
echo "simulator (not counted): $(share $((sim1 - sim0))) %"
# Per thread, by name (channel decoders summed).
awk -v hz="$clk_tck" -v s="$seconds" '
  NR == FNR { before[FNR] = $2; next }
  { name = $1; if (name ~ /^zr-decode-/) name = "zr-decode-* (16)"; d = $2 - before[FNR]; sum[name] += d }
  END { for (n in sum) if (sum[n] > 0) printf "  %6.1f %%  %s\n", 100 * sum[n] / hz / s, n }
' "$tmp/threads0" "$tmp/threads1" | sort -rn

if [ -x "$bench" ]; then
  step="libavcodec alone at the stream's pace"
  "$bench" --benchmark_filter=BM_LibavcodecAlone16xD1 --benchmark_format=csv >"$tmp/bench.csv" 2>/dev/null ||
    fail "bench_live did not run"
  # The paced figure: microseconds of CPU per picture; 16 channels x 30 pictures a second.
  paced=$(awk -F, '/BM_LibavcodecAlone16xD1/ { for (i = 1; i <= NF; ++i) if (h[i] == "paced_us_per_frame") print $i }
                   NR == 1 { for (i = 1; i <= NF; ++i) { h[i] = $i; gsub(/"/, "", h[i]) } }' "$tmp/bench.csv")
  if [ -n "$paced" ]; then
    awk -v us="$paced" 'BEGIN { printf "libavcodec alone, paced: %.1f %% of one core (%.0f us per picture x 480 pictures/s)\n", us * 480 / 1e4, us }'
    # The program's share next to libavcodec's, both of this run.
    awk -v t="$((prog1 - prog0))" -v hz="$clk_tck" -v s="$seconds" -v us="$paced" \
      'BEGIN { p = 100 * t / hz / s; l = us * 480 / 1e4; if (l > 0) printf "ratio program / libavcodec alone: %.2f\n", p / l }'
  fi
fi
exit 0
