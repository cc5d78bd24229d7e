#!/usr/bin/env bash
# The program end to end under Xvfb: starts the recorder simulator and the program with a fresh home, types
# the simulator's address, port and account into the connect dialog with real input events, waits until every
# cell of the 16-way split shows its channel's picture and the pictures run, quits through the main window's
# Quit button and checks the client event log of the run.
#
#   program_test.sh PROGRAM SIMULATOR CHECKER GRABBER OUT.png
#
# Every wait polls with a generous time-out, so a slow or busy machine only makes the test take longer. On
# failure it names the step, keeps a screenshot and the logs beside OUT.png (program-failure*), and exits 1.
set -uo pipefail

[ $# -eq 5 ] || { echo "usage: program_test.sh PROGRAM SIMULATOR CHECKER GRABBER OUT.png" >&2; exit 2; }
program=$1 simulator=$2 checker=$3 grabber=$4 out=$5
for f in "$program" "$simulator" "$checker" "$grabber"; do
  [ -x "$f" ] || { echo "program_test: $f is not an executable" >&2; exit 2; }
done
# The program runs from its own home folder: every path absolute.
program=$(realpath "$program") simulator=$(realpath "$simulator") checker=$(realpath "$checker")
grabber=$(realpath "$grabber")

out_dir=$(dirname "$out")
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
out="$out_dir/$(basename "$out")"
failure_prefix="$out_dir/program-failure"
rm -f "$out" "$out_dir/program-typed.png" "$out_dir/program-output.log" "$failure_prefix".png \
  "$failure_prefix"-*.log

harness_name=program_test
# shellcheck source=harness.sh
source "$(dirname "$(realpath "$0")")/harness.sh"
harness_init

# ---- 1. Xvfb, the simulator, the program -------------------------------------------------------------------

start_xvfb
start_simulator --channels 16 --size 352x240
start_program

# ---- 2. the connect dialog ---------------------------------------------------------------------------------

wait_main_window
# The first placement fills the monitor: the whole 1280 x 800 screen (there is no window manager, so no panel
# takes part of it).
[ "$main_w" -eq 1280 ] && [ "$main_h" -eq 800 ] && [ "$main_x" -eq 0 ] && [ "$main_y" -eq 0 ] ||
  fail "the main window starts as ${main_w}x${main_h} at ($main_x, $main_y), not filling the 1280x800 screen"
connect_through_dialog "$out_dir/program-typed.png"

# ---- 3. live pictures --------------------------------------------------------------------------------------

step="waiting for the live pictures of 16 channels"
live=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended during live view"
  find_main_window || fail "the main window is gone"
  if grab "$tmp/shot.png"; then
    if "$checker" cells "$tmp/shot.png" "$main_x" "$main_y" "$main_w" "$main_h" >"$tmp/cells.txt" 2>&1; then
      live=1
      break
    fi
  fi
  sleep 1
done
[ -f "$tmp/shot.png" ] && cp "$tmp/shot.png" "$out"
cat "$tmp/cells.txt" 2>/dev/null
[ -n "$live" ] || fail "not every cell showed its channel within 120 s (last screenshot: $out)"
log "all 16 cells show their channels; screenshot $out"

step="waiting for the pictures to run"
moving=""
deadline=$((SECONDS + 60))
cp "$tmp/shot.png" "$tmp/first.png"
while [ "$SECONDS" -lt "$deadline" ]; do
  sleep 1
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended during live view"
  grab "$tmp/later.png" || continue
  if "$checker" moving "$tmp/first.png" "$tmp/later.png" "$main_x" "$main_y" "$main_w" "$main_h" \
    >"$tmp/moving.txt" 2>&1; then
    moving=1
    break
  fi
done
cat "$tmp/moving.txt" 2>/dev/null
[ -n "$moving" ] || fail "not every cell's picture changed within 60 s"

# ---- 4. Quit -----------------------------------------------------------------------------------------------

step="quitting"
layout=$("$checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
read -r _ quit_x quit_y <<<"$(grep '^quit ' <<<"$layout")"
click_at $((main_x + quit_x)) $((main_y + quit_y))
exited=""
answered=""
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$prog_pid" 2>/dev/null || { exited=1; break; }
  # A confirmation on the way out (a window other than the main one): take its default answer, once.
  # (Tooltips are lower than any dialog.)
  if [ -z "$answered" ]; then
    other=$(list_windows |
      awk -v main="$main_id" '$1 != main && $5 >= 60 { print $2 + int($4 / 2), $3 + int($5 / 2); exit }')
    if [ -n "$other" ]; then
      sleep 0.5
      read -r other_x other_y <<<"$other"
      xdotool mousemove --sync "$other_x" "$other_y" key Return 2>/dev/null || true
      answered=1
      log "answered a window on the way out with Return"
    fi
  fi
  sleep 0.2
done
[ -n "$exited" ] || fail "the program did not end within 60 s of Quit"
wait "$prog_pid"
status=$?
prog_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status"
log "the program ended (status 0)"

# ---- 5. the client event log -------------------------------------------------------------------------------

step="checking the client event log"
event_logs=$(find "$tmp/home" -path '*/Log/zr7400.log')
[ "$(grep -c . <<<"$event_logs")" -eq 1 ] ||
  fail "expected one Log/zr7400.log below the home folder, found: $event_logs"
"$checker" log "$event_logs" "$host" "$user" ||
  fail "the client event log does not hold the start, the log-in and the end"

log "passed"
exit 0
