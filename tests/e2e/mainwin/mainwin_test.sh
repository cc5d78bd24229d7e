#!/usr/bin/env bash
# The main window end to end under Xvfb against the recorder simulator, with real input events. One scenario
# per run:
#
#   splits      the nine split buttons each give their layout (cells counted on the screen, each cell's channel
#               read from its pixels); the 4-split asks the recorder for its four channels only and decodes
#               nothing else; a channel button shows its channel alone; a double click shows one channel
#               alone and the next brings the split back.
#   fullscreen  the live clock shows the recorder's time; Full puts the video on the whole screen with the
#               split bar; Escape brings it back into the main window.
#   layout      S-Save stores the 4-split's second page; after a restart of the program live view starts in
#               that layout.
#
#   mainwin_test.sh SCENARIO PROGRAM SIMULATOR CHECKER PROGRAM_CHECKER GRABBER OUT_DIR
#
# Every wait polls with a generous time-out, so a slow or busy machine only makes the test take longer. On
# failure it names the step, keeps a screenshot and the logs in OUT_DIR (mainwin-SCENARIO-failure*), exits 1.
set -uo pipefail

[ $# -eq 7 ] || {
  echo "usage: mainwin_test.sh SCENARIO PROGRAM SIMULATOR CHECKER PROGRAM_CHECKER GRABBER OUT_DIR" >&2
  exit 2
}
scenario=$1 program=$2 simulator=$3 checker=$4 program_checker=$5 grabber=$6 out_dir=$7
case "$scenario" in splits | fullscreen | layout) ;; *) echo "unknown scenario $scenario" >&2; exit 2 ;; esac
for f in "$program" "$simulator" "$checker" "$program_checker" "$grabber"; do
  [ -x "$f" ] || { echo "mainwin_test: $f is not an executable" >&2; exit 2; }
done
program=$(realpath "$program") simulator=$(realpath "$simulator") checker=$(realpath "$checker")
program_checker=$(realpath "$program_checker") grabber=$(realpath "$grabber")
bin_dir=$(dirname "$program")
template="$bin_dir/dialogs/105.dlg"
module="$bin_dir/MrecRes.res"
[ -f "$template" ] && [ -f "$module" ] || { echo "mainwin_test: no dialogs or module beside $program" >&2; exit 2; }
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
failure_prefix="$out_dir/mainwin-$scenario-failure"
rm -f "$failure_prefix".png "$failure_prefix"-*.log

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zr-e2e-mainwin.XXXXXX")
xvfb_pid="" sim_pid="" prog_pid=""
step="setting up"
started=$SECONDS
# The recorder's clock runs 5 h 17 min 40 s ahead of the PC's, so its time cannot be mistaken for the PC's.
time_offset=19060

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
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'step="interrupted ($step)"; exit 130' INT TERM

log() { printf 'mainwin_test %s: [%3ds] %s\n' "$scenario" $((SECONDS - started)) "$*"; }

fail() {
  echo "mainwin_test $scenario: FAILED at step \"$step\": $*" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ] && "$grabber" "$failure_prefix.png" 2>/dev/null; then
    echo "mainwin_test: the screen at the failure: $failure_prefix.png" >&2
    list_windows >&2 || true
  fi
  [ -f "$tmp/program.log" ] && cp "$tmp/program.log" "$failure_prefix-program.log" &&
    { echo "--- the program's output (last lines):" >&2; tail -n 20 "$tmp/program.log" >&2; }
  [ -f "$tmp/sim.out" ] && cat "$tmp/sim.out" "$tmp/sim.err" >"$failure_prefix-sim.log" 2>/dev/null &&
    { echo "--- the simulator's output (last lines):" >&2; tail -n 15 "$failure_prefix-sim.log" >&2; }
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

# The main window: the program's largest visible window of at least 928 x 712 (the first found of that
# size). Sets main_{id,x,y,w,h}.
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

# Waits until the command succeeds, polling every 0.3 s, at most SECONDS seconds.
wait_for() { # SECONDS COMMAND...
  local limit=$((SECONDS + $1))
  shift
  while [ "$SECONDS" -lt "$limit" ]; do
    "$@" && return 0
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
    sleep 0.3
  done
  return 1
}

# Moves the pointer to (X, Y) and waits until it is there (a move to where it already is would wait for a motion
# that never comes).
pointer_to() { # X Y
  local X="" Y=""
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^[XY]=[0-9-]+$')"
  [ "$X" = "$1" ] && [ "$Y" = "$2" ] || xdotool mousemove --sync "$1" "$2"
}
click_at() { pointer_to "$1" "$2"; xdotool click 1; }
grab() { "$grabber" "$1" 2>"$tmp/grab.err"; }

# Clicks a button of the main window by its control id.
click_button() { # ID
  local line
  line=$(grep -m 1 "^button $1 " <<<"$layout") || fail "the layout has no button $1"
  set -- $line
  click_at $((main_x + $3)) $((main_y + $4))
}

# The cells of the main window's video area now: sets cells_count and cells_channels (sorted, one line).
read_cells() { # [LEFT TOP RIGHT BOTTOM in screen coordinates; default the main window's video area]
  local l t r b
  if [ $# -eq 4 ]; then
    l=$1 t=$2 r=$3 b=$4
  else
    read -r _ l t r b <<<"$(grep '^video ' <<<"$layout")"
    l=$((main_x + l)) t=$((main_y + t)) r=$((main_x + r)) b=$((main_y + b))
  fi
  grab "$tmp/shot.png" || return 1
  "$checker" cells "$tmp/shot.png" "$l" "$t" "$r" "$b" >"$tmp/cells.txt" 2>&1 || return 1
  cells_count=$(awk '$1 == "cells" { print $2 }' "$tmp/cells.txt")
  cells_channels=$(awk '$1 == "channels" { for (i = 2; i <= NF; ++i) print $i }' "$tmp/cells.txt" | sort -n |
    tr '\n' ' ' | sed 's/ $//')
}

# True when the video area shows exactly the cells given: COUNT and the sorted channels.
shows_cells() { # COUNT "C1 C2 ..." [area]
  local count=$1 channels=$2
  shift 2
  read_cells "$@" || return 1
  [ "$cells_count" = "$count" ] && [ "$cells_channels" = "$channels" ]
}

expect_cells() { # STEP-TEXT COUNT "C1 C2 ..." [area]
  local what=$1
  shift
  step="$what"
  wait_for 45 shows_cells "$@" ||
    fail "expected $1 cells showing channels [$2], the screen shows $cells_count: [${cells_channels:-}]"
  log "$what: $1 cells, channels $2"
}

channels_up_to() { seq -s ' ' 1 "$1"; }

# ---- 1. Xvfb and the simulator -----------------------------------------------------------------------------

step="starting Xvfb"
export XAUTHORITY="$tmp/Xauthority"
touch "$XAUTHORITY"
display=""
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
[ -n "$display" ] || fail "no display could be started"
export DISPLAY=$display
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

step="starting the simulator"
setsid "$simulator" --port 0 --channels 16 --size 352x240 --loop 1 --threads 2 --log-requests \
  --time-offset "$time_offset" >"$tmp/sim.out" 2>"$tmp/sim.err" </dev/null &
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
endpoint=${listen##* }
host=${endpoint%:*}
port=${endpoint##*:}
account=${account#account: }
user=${account%% / *}
password=${account##* / }

controls=$("$program_checker" controls "$template") || fail "cannot read $template"
read -r _ dlg_w dlg_h <<<"$(grep '^size ' <<<"$controls")"
control_centre() { grep -m 1 "^control $1 " <<<"$controls" | awk '{ print $3, $4 }'; }
read -r address_x address_y <<<"$(control_centre 380)"
read -r port_x port_y <<<"$(control_centre 383)"
read -r modify_x modify_y <<<"$(control_centre 386)"
read -r user_x user_y <<<"$(control_centre 381)"
read -r password_x password_y <<<"$(control_centre 382)"
read -r ok_x ok_y <<<"$(control_centre 1)"

mkdir -p "$tmp/home" "$tmp/config"

# ---- the program, connected --------------------------------------------------------------------------------

# Starts the program with the test's home and waits for its main window. Sets prog_pid, main_*, layout.
start_program() {
  step="starting the program"
  (cd "$tmp/home" &&
    exec env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
      QT_QPA_PLATFORM=xcb setsid "$program" >>"$tmp/program.log" 2>&1) &
  prog_pid=$!
  main_id=""
  wait_for 60 find_main_window || fail "no main window within 60 s"
  layout=$("$checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
}

# Connects through the connect dialog: every field typed (first run) or only the password (the dialog
# remembers the rest).
connect() { # full|password
  step="waiting for the connect dialog"
  want_w=$dlg_w want_h=$dlg_h
  found_id=""
  wait_for 60 find_window_of_size || fail "no connect dialog within 60 s"
  sleep 0.5 # it centres itself once shown
  find_window_of_size || fail "the connect dialog vanished"
  local dlg_x=$found_x dlg_y=$found_y dialog=$found_id
  step="typing into the connect dialog"
  type_into() { click_at $((dlg_x + $1)) $((dlg_y + $2)); xdotool type --delay 30 -- "$3"; }
  if [ "$1" = full ]; then
    type_into "$address_x" "$address_y" "$host"
    click_at $((dlg_x + modify_x)) $((dlg_y + modify_y))
    type_into "$port_x" "$port_y" "$port"
    type_into "$user_x" "$user_y" "$user"
  fi
  type_into "$password_x" "$password_y" "$password"
  click_at $((dlg_x + ok_x)) $((dlg_y + ok_y))
  step="waiting for the connect dialog to close"
  dialog_gone() { ! list_windows | awk -v id="$dialog" '$1 == id { found = 1 } END { exit !found }'; }
  wait_for 30 dialog_gone || fail "the connect dialog stayed open after OK"
}

# The program's own process (the one named zr7400 among the started process and its children).
program_process() {
  local p
  for p in "$prog_pid" $(pgrep -P "$prog_pid" 2>/dev/null); do
    [ "$(cat "/proc/$p/comm" 2>/dev/null)" = zr7400 ] && { echo "$p"; return 0; }
  done
  return 1
}

# The channels whose decoder thread runs now, sorted: "1 2 3 4".
decoded_channels() {
  local p
  p=$(program_process) || return 1
  cat /proc/"$p"/task/*/comm 2>/dev/null | sed -n 's/^zr-decode-0*//p' | sort -n | tr '\n' ' ' | sed 's/ $//'
}

# The channel mask of the last LIVE_REQ the simulator received, as 8 hex digits.
last_live_request() { awk '$1 == "request" && $2 == "LIVE_REQ" { mask = $5 } END { print mask }' "$tmp/sim.out"; }

start_program
connect full
expect_cells "live view of the 16 channels" 16 "$(channels_up_to 16)"

# ---- 2. the scenario ---------------------------------------------------------------------------------------

case "$scenario" in
splits)
  # Each split button, from the 4-split to the 16-split, then the single view.
  for entry in "321 4" "322 6" "323 7" "324 8" "325 9" "326 10" "327 13" "328 16" "320 1"; do
    read -r button count <<<"$entry"
    click_button "$button"
    expect_cells "split button $button" "$count" "$(channels_up_to "$count")"
    if [ "$button" = 321 ]; then
      step="the 4-split's request and decoders"
      [ "$(last_live_request)" = 0000000f ] || fail "the last LIVE_REQ asked for $(last_live_request), not 0000000f"
      four_decoded() { [ "$(decoded_channels)" = "1 2 3 4" ]; }
      wait_for 20 four_decoded || fail "decoders run for channels [$(decoded_channels)], not [1 2 3 4]"
      log "the recorder streams channels 1-4 only and only their decoders run"
    fi
  done

  # A channel button: channel 7 alone.
  click_button 306
  expect_cells "channel button 7" 1 "7"
  [ "$(last_live_request)" = 00000040 ] || fail "the channel button asked for $(last_live_request), not 00000040"

  # Back to 16; a double click on the cell of channel 11 (third row, third column) and back.
  click_button 328
  expect_cells "the 16-split again" 16 "$(channels_up_to 16)"
  read -r _ vl vt vr vb <<<"$(grep '^video ' <<<"$layout")"
  cell_x=$((main_x + vl + (vr - vl) * 5 / 8)) cell_y=$((main_y + vt + (vb - vt) * 5 / 8))
  pointer_to "$cell_x" "$cell_y"
  xdotool click --repeat 2 --delay 60 1
  expect_cells "double click into channel 11" 1 "11"
  pointer_to "$cell_x" "$cell_y"
  xdotool click --repeat 2 --delay 60 1
  expect_cells "double click back to the split" 16 "$(channels_up_to 16)"
  ;;

fullscreen)
  step="reading the live clock"
  clock_near() {
    grab "$tmp/clock.png" || return 1
    shown=$("$checker" clock "$tmp/clock.png" "$main_x" "$main_y" "$main_w" "$main_h" "$module" 2>"$tmp/clock.err") ||
      return 1
    local now hh mm ss diff
    now=$(($(date -u +%s) + time_offset))
    read -r _ shown_time shown_date <<<"$shown"
    expected_date=$(date -u -d "@$now" +%Y-%m-%d)
    IFS=: read -r hh mm ss <<<"$shown_time"
    diff=$(( (10#$hh * 3600 + 10#$mm * 60 + 10#$ss) - (now % 86400) ))
    diff=${diff#-}
    [ "$diff" -le 5 ] || [ "$diff" -ge 86395 ] || return 1
    [ "$shown_date" = "$expected_date" ]
  }
  wait_for 20 clock_near || fail "the live clock shows [${shown:-nothing}], not the recorder's time ($(date -u -d "@$(($(date -u +%s) + time_offset))" '+%H:%M:%S %Y-%m-%d'))"
  log "the live clock shows the recorder's time: $shown"

  step="full screen"
  click_button 329
  want_w=1280 want_h=800
  wait_for 20 find_window_of_size || fail "no full-screen video window"
  video_id=$found_id
  want_w=399 want_h=44
  wait_for 10 find_window_of_size || fail "no split bar"
  [ "$found_x" = 440 ] && [ "$found_y" = 756 ] || fail "the split bar lies at ($found_x, $found_y), not (440, 756)"
  expect_cells "the 16 channels on the whole screen" 16 "$(channels_up_to 16)" 0 0 1280 800
  step="Escape"
  # The full-screen window takes the keyboard by itself.
  video_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$video_id" ]; }
  wait_for 10 video_has_focus || fail "the keyboard stays on window $(xdotool getwindowfocus), not the full-screen $video_id"
  xdotool key Escape
  want_w=1280 want_h=800
  full_gone() { ! find_window_of_size; }
  wait_for 20 full_gone || fail "the full-screen window stayed after Escape"
  expect_cells "the video back in the main window" 16 "$(channels_up_to 16)"
  ;;

layout)
  # The 4-split's second page: channels 5 to 8.
  click_button 321
  expect_cells "the 4-split" 4 "1 2 3 4"
  click_button 321
  expect_cells "the 4-split's second page" 4 "5 6 7 8"
  step="S-Save"
  click_button 393
  want_w=356 want_h=86
  wait_for 20 find_window_of_size || fail "no name prompt after S-Save"
  xdotool type --delay 30 -- "e2e layout"
  xdotool key Return
  prompt_gone() { ! find_window_of_size; }
  wait_for 20 prompt_gone || fail "the name prompt stayed"
  layouts=$(find "$tmp/home" -name ScreenePosInfo.log | head -n 1)
  [ -n "$layouts" ] || fail "no ScreenePosInfo.log below the home folder"
  grep -q "e2e layout" "$layouts" || fail "the layout file holds no layout named \"e2e layout\""
  log "the layout is saved in $layouts"

  step="quitting"
  click_button 365
  ended() { ! kill -0 "$prog_pid" 2>/dev/null; }
  limit=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$limit" ] && ! ended; do sleep 0.2; done
  ended || fail "the program did not end within 60 s of Quit"
  wait "$prog_pid" 2>/dev/null
  prog_pid=""
  requests_before=$(grep -c '^request LIVE_REQ' "$tmp/sim.out")

  start_program
  connect password
  expect_cells "live view starts in the saved layout" 4 "5 6 7 8"
  step="the restart's requests"
  [ "$(last_live_request)" = 000000f0 ] || fail "the last LIVE_REQ asked for $(last_live_request), not 000000f0"
  log "after the restart the recorder was asked for channels 5-8 ($(($(grep -c '^request LIVE_REQ' "$tmp/sim.out") - requests_before)) requests)"
  ;;
esac

log "passed"
exit 0
