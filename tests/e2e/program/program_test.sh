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
template="$(dirname "$program")/dialogs/105.dlg" # the connect dialog, read by the program from beside it
[ -f "$template" ] || { echo "program_test: no connect dialog template at $template" >&2; exit 2; }

out_dir=$(dirname "$out")
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
out="$out_dir/$(basename "$out")"
failure_prefix="$out_dir/program-failure"
rm -f "$out" "$out_dir/program-typed.png" "$out_dir/program-output.log" "$failure_prefix".png \
  "$failure_prefix"-*.log

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zr-e2e-program.XXXXXX")
xvfb_pid="" sim_pid="" prog_pid=""
step="setting up"
started=$SECONDS

# ---- processes ---------------------------------------------------------------------------------------------

stop_group() { # pid: TERM its process group (it leads its own session), then KILL what is left after 5 s
  local pid=$1
  kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  [ -z "$prog_pid" ] || stop_group "$prog_pid"
  [ -z "$sim_pid" ] || stop_group "$sim_pid"
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  prog_pid="" sim_pid="" xvfb_pid=""
  # The program's own output of the last run stays beside the screenshot.
  [ -f "$tmp/program.log" ] && cp "$tmp/program.log" "$out_dir/program-output.log"
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'step="interrupted ($step)"; exit 130' INT TERM

log() { printf 'program_test: [%3ds] %s\n' $((SECONDS - started)) "$*"; }

fail() {
  echo "program_test: FAILED at step \"$step\": $*" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ] && "$grabber" "$failure_prefix.png" 2>/dev/null; then
    echo "program_test: the screen at the failure: $failure_prefix.png" >&2
  fi
  if [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ]; then
    echo "program_test: the program's windows:" >&2
    list_windows >&2 || true
  fi
  [ -f "$tmp/program.log" ] && cp "$tmp/program.log" "$failure_prefix-program.log" &&
    { echo "--- the program's output (last lines; all in $failure_prefix-program.log):" >&2;
      tail -n 30 "$tmp/program.log" >&2; }
  [ -f "$tmp/sim.out" ] && cat "$tmp/sim.out" "$tmp/sim.err" >"$failure_prefix-sim.log" 2>/dev/null &&
    { echo "--- the simulator's output (last lines; all in $failure_prefix-sim.log):" >&2;
      tail -n 15 "$failure_prefix-sim.log" >&2; }
  local event_log
  event_log=$(find "$tmp/home" -path '*/Log/zr7400.log' 2>/dev/null | head -n 1)
  [ -n "$event_log" ] && cp "$event_log" "$failure_prefix-zr7400.log" &&
    echo "--- the client event log: $failure_prefix-zr7400.log" >&2
  exit 1
}

# ---- the X screen ------------------------------------------------------------------------------------------

# The program's visible top-level windows, one a line: "ID X Y WIDTH HEIGHT".
list_windows() {
  local id geometry
  for id in $(xdotool search --onlyvisible --class '^zr7400$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    local X="" Y="" WIDTH="" HEIGHT=""
    eval "$(printf '%s\n' "$geometry" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
    [ -n "$WIDTH" ] && echo "$id $X $Y $WIDTH $HEIGHT"
  done
}

# The main window: the program's largest visible window, at least 928 x 712. Sets main_{id,x,y,w,h}.
find_main_window() {
  local line best="" best_area=0 area
  while read -r line; do
    set -- $line
    [ "$4" -ge 928 ] && [ "$5" -ge 712 ] || continue
    area=$(($4 * $5))
    if [ "$area" -gt "$best_area" ]; then best=$line best_area=$area; fi
  done < <(list_windows)
  [ -n "$best" ] || return 1
  read -r main_id main_x main_y main_w main_h <<<"$best"
}

# A visible window of exactly want_w x want_h other than the main window. Sets found_{id,x,y}.
find_window_of_size() {
  local line
  while read -r line; do
    set -- $line
    if [ "$4" = "$want_w" ] && [ "$5" = "$want_h" ] && [ "$1" != "${main_id:-}" ]; then
      found_id=$1 found_x=$2 found_y=$3
      return 0
    fi
  done < <(list_windows)
  return 1
}

click_at() { # X Y (screen)
  xdotool mousemove --sync "$1" "$2" click 1
  sleep 0.2
}

grab() { # OUT.png
  "$grabber" "$1" 2>"$tmp/grab.err"
}

# ---- 1. Xvfb, the simulator, the program -------------------------------------------------------------------

step="starting Xvfb"
export XAUTHORITY="$tmp/Xauthority"
touch "$XAUTHORITY"
display=""
# A free display from a spread-out start, so tests that run at the same time rarely try the same one; Xvfb
# refuses a taken display (lock file), and our own cookie keeps us from talking to another test's server.
first=$((300 + (RANDOM % 500)))
for n in $(seq "$first" 899) $(seq 300 $((first - 1))); do
  { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
  xauth -q -f "$XAUTHORITY" add ":$n" . "$(mcookie)" 2>/dev/null
  Xvfb ":$n" -screen 0 1280x800x24 -auth "$XAUTHORITY" -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 150); do
    kill -0 "$xvfb_pid" 2>/dev/null || break
    if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then display=":$n"; break; fi
    sleep 0.1
  done
  [ -n "$display" ] && break
  kill -TERM "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
[ -n "$display" ] || { cat "$tmp/xvfb.log" >&2; fail "no display could be started"; }
export DISPLAY=$display
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
log "Xvfb on $DISPLAY"

step="starting the simulator"
setsid "$simulator" --port 0 --channels 16 --size 352x240 >"$tmp/sim.out" 2>"$tmp/sim.err" </dev/null &
sim_pid=$!
listen=""
for _ in $(seq 600); do
  listen=$(grep -m 1 '^recorder-sim listening on ' "$tmp/sim.out" 2>/dev/null)
  account=$(grep -m 1 '^account: ' "$tmp/sim.out" 2>/dev/null)
  [ -n "$listen" ] && [ -n "$account" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$listen" ] && [ -n "$account" ] || fail "the simulator did not report its port within 60 s"
# "recorder-sim listening on 127.0.0.1:PORT" and "account: USER / PASSWORD"
endpoint=${listen##* }
host=${endpoint%:*}
port=${endpoint##*:}
account=${account#account: }
user=${account%% / *}
password=${account##* / }
[[ "$port" =~ ^[0-9]+$ ]] && [ -n "$host" ] && [ -n "$user" ] && [ -n "$password" ] ||
  fail "cannot read the simulator's address and account from: $listen / $account"
log "simulator on $host:$port, account $user"

step="starting the program"
mkdir -p "$tmp/home" "$tmp/config"
# A fresh home and config folder: no registry, no storage folders, no connection history.
(cd "$tmp/home" &&
  exec env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    QT_QPA_PLATFORM=xcb setsid "$program" >"$tmp/program.log" 2>&1) &
prog_pid=$!

# ---- 2. the connect dialog ---------------------------------------------------------------------------------

step="waiting for the main window"
main_id=""
for _ in $(seq 600); do
  find_main_window && break
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended at start"
  sleep 0.1
done
[ -n "$main_id" ] || fail "no main window within 60 s"
log "main window ${main_w}x${main_h} at ($main_x, $main_y)"
# The first placement fills the monitor: the whole 1280 x 800 screen (there is no window manager, so no panel
# takes part of it).
[ "$main_w" -eq 1280 ] && [ "$main_h" -eq 800 ] && [ "$main_x" -eq 0 ] && [ "$main_y" -eq 0 ] ||
  fail "the main window starts as ${main_w}x${main_h} at ($main_x, $main_y), not filling the 1280x800 screen"

step="reading the connect dialog's template"
controls=$("$checker" controls "$template") || fail "cannot read $template"
read -r _ want_w want_h <<<"$(grep '^size ' <<<"$controls")"
control_centre() { # ID -> "X Y" in the dialog's client area (nothing when the template lacks it)
  grep -m 1 "^control $1 " <<<"$controls" | awk '{ print $3, $4 }'
}
# The connect dialog's controls: address 380, port 383, Modify 386, user ID 381, password 382, OK (IDOK = 1).
read -r address_x address_y <<<"$(control_centre 380)"
read -r port_x port_y <<<"$(control_centre 383)"
read -r modify_x modify_y <<<"$(control_centre 386)"
read -r user_x user_y <<<"$(control_centre 381)"
read -r password_x password_y <<<"$(control_centre 382)"
read -r ok_x ok_y <<<"$(control_centre 1)"
for v in want_w want_h address_x address_y port_x port_y modify_x modify_y user_x user_y password_x password_y \
  ok_x ok_y; do
  [[ "${!v:-}" =~ ^[0-9]+$ ]] || fail "the template $template lacks a control or its size ($v)"
done

step="waiting for the connect dialog"
found_id=""
for _ in $(seq 600); do
  find_window_of_size && break
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended before the connect dialog showed"
  sleep 0.1
done
[ -n "$found_id" ] || fail "no connect dialog (${want_w}x${want_h}) within 60 s"
# Let it settle (its start-up centres it on the monitor), then take its place once more.
sleep 1
find_window_of_size || fail "the connect dialog vanished"
dlg_x=$found_x dlg_y=$found_y
log "connect dialog at ($dlg_x, $dlg_y)"

step="typing into the connect dialog"
type_into() { # X Y TEXT: click into the edit field at (X, Y) of the dialog and type
  click_at $((dlg_x + $1)) $((dlg_y + $2))
  xdotool type --delay 40 -- "$3"
}
type_into "$address_x" "$address_y" "$host"
# The port field takes input only after Modify (it shows the default port otherwise).
click_at $((dlg_x + modify_x)) $((dlg_y + modify_y))
type_into "$port_x" "$port_y" "$port"
type_into "$user_x" "$user_y" "$user"
type_into "$password_x" "$password_y" "$password"
grab "$tmp/typed.png" && cp "$tmp/typed.png" "$out_dir/program-typed.png"
click_at $((dlg_x + ok_x)) $((dlg_y + ok_y))

step="waiting for the connect dialog to close"
closed=""
for _ in $(seq 300); do
  list_windows | awk -v id="$found_id" '$1 == id { found = 1 } END { exit found }' && { closed=1; break; }
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended after OK"
  sleep 0.1
done
[ -n "$closed" ] ||
  fail "the connect dialog stayed open 30 s after OK (the typed fields: $out_dir/program-typed.png)"
log "connect dialog closed"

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
