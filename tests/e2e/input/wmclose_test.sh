#!/usr/bin/env bash
# The window manager's close request end to end under openbox (ZR_E2E_WINDOW_MANAGER=openbox) against the
# recorder simulator: openbox's Alt+F4 to each kind of the program's windows. The windows whose Alt+F4 the
# program swallows stay and go on taking input: the remote search frame and a year picker of its Date/Time
# view, the remote setup frame, the local search and local setup frames, the firmware dialog and the
# full-screen video window. The boxes that Alt+F4 may end end by it: the screen layout list and a notice. The
# main window ends by it, and the program with it.
#
#   wmclose_test.sh PROGRAM SIMULATOR SEARCH_CHECKER LOCAL_CHECKER MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR
#
# A window stays when, after openbox has handled the Alt+F4, a click or a pointer move on it still changes what
# it shows while it is on the screen: had the request ended it, the input would have reached what lay under it,
# once it had left the screen. Every wait polls with a generous time-out; on failure the test names the step,
# keeps a screenshot and the logs in OUT_DIR (wmclose-openbox-failure*).
set -uo pipefail

[ $# -eq 8 ] || {
  echo "usage: wmclose_test.sh PROGRAM SIMULATOR SEARCH_CHECKER LOCAL_CHECKER MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR" >&2
  exit 2
}
program=$1 simulator=$2 search_checker=$3 local_checker=$4 mainwin_checker=$5 checker=$6 grabber=$7 out_dir=$8
for f in "$program" "$simulator" "$search_checker" "$local_checker" "$mainwin_checker" "$checker" "$grabber"; do
  [ -x "$f" ] || { echo "wmclose_test: $f is not an executable" >&2; exit 2; }
done
[ -n "${ZR_E2E_WINDOW_MANAGER:-}" ] || { echo "wmclose_test: runs under a window manager only" >&2; exit 2; }
program=$(realpath "$program") simulator=$(realpath "$simulator") mainwin_checker=$(realpath "$mainwin_checker")
checker=$(realpath "$checker") grabber=$(realpath "$grabber")
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
failure_prefix="$out_dir/wmclose-$ZR_E2E_WINDOW_MANAGER-failure"
rm -f "$failure_prefix".png "$failure_prefix"-*.log

harness_name="wmclose_test-$ZR_E2E_WINDOW_MANAGER"
# shellcheck source=../program/harness.sh
source "$(dirname "$(realpath "$0")")/../program/harness.sh"
harness_init
# shellcheck source=../search/frame_places.sh
source "$(dirname "$(realpath "$0")")/../search/frame_places.sh"
module="$(dirname "$program")/MrecRes.res"
export TZ=UTC
frame_close_x=593 frame_close_y=25
frame_cancel_x=549 frame_cancel_y=526

# ---- the window manager --------------------------------------------------------------------------------------

# Openbox has handled what it was given before (the keys it holds among them): it answers a change of its number
# of desktops only after them. What it sent the program for them is then with the program, before any input that
# comes after.
wm_settled() {
  local n want
  n=$(xdotool get_num_desktops 2>/dev/null) || fail "cannot read the window manager's number of desktops"
  want=$((n == 4 ? 5 : 4))
  xdotool set_num_desktops "$want"
  desktops_are() { [ "$(xdotool get_num_desktops 2>/dev/null)" = "$1" ]; }
  wait_for 10 desktops_are "$want" || fail "openbox does not answer a change of its number of desktops"
}

# Openbox's Alt+F4 to window ID (WHAT): it closes the window that has the keyboard.
wm_close() { # ID WHAT
  step="openbox's Alt+F4 to the $2"
  wait_keyboard "$1" "the $2"
  xdotool key alt+F4
  wm_settled
}

# ---- what the windows show ------------------------------------------------------------------------------------

# What the rectangle of the screen shows, as a digest (zr_program_check digest): sets digest.
digest_of() { # X Y W H
  grab "$tmp/digest.png" || return 1
  digest=$("$checker" digest "$tmp/digest.png" "$@") || return 1
  digest=${digest#digest }
}

# After the close request window ID (WHAT) still takes a click: the click at (X, Y) on the screen changes what
# the window's rectangle RX RY RW RH shows, and the window still shows then.
expect_still_takes_click() { # ID WHAT X Y RX RY RW RH
  local id=$1 what=$2 x=$3 y=$4 first
  shift 4
  step="the $what after the close request"
  digest_of "$@" || fail "cannot read the screen"
  first=$digest
  click_at "$x" "$y"
  changed() { digest_of "$@" && [ "$digest" != "$first" ]; }
  wait_for 20 changed "$@" || fail "a click on the $what after the close request changes nothing there"
  window_shown "$id" || fail "the close request ended the $what"
  log "the $what stayed through the close request and took a click"
}

# The program's windows by id, on one line.
window_ids() { list_windows | awk '{ printf "%s ", $1 }'; }

# A window of the program's that was not there before (BEFORE, window_ids of then): sets new_id.
new_window() { # BEFORE
  local line
  line=$(list_windows | awk -v before="$1" \
    'BEGIN { n = split(before, b, " "); for (i = 1; i <= n; ++i) seen[b[i]] = 1 }
     !($1 in seen) { print; exit }')
  [ -n "$line" ] || return 1
  read -r new_id _ <<<"$line"
}

# Where the client area of window ID lies on the screen: sets origin_x origin_y.
client_origin() { # ID
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  origin_x=$(awk -F: '/Absolute upper-left X/ { print $2 + 0 }' <<<"$info")
  origin_y=$(awk -F: '/Absolute upper-left Y/ { print $2 + 0 }' <<<"$info")
  [ -n "$origin_x" ] && [ -n "$origin_y" ]
}

# ---- the windows ------------------------------------------------------------------------------------------------

# The frame (618 x 546) of the main window's control ID: sets frame_id, frame_x, frame_y.
open_main_frame() { # WHAT ID
  step="opening the $1"
  control_at "$2"
  want_w=618 want_h=546
  click_until_window "$cx" "$cy" 60 || fail "no $1 (618x546) within 60 s of its button"
  frame_id=$found_id frame_x=$found_x frame_y=$found_y
  log "the $1 at ($frame_x, $frame_y)"
}

close_frame() { # WHAT X Y (frame coordinates of its Cancel or close mark)
  step="closing the $1"
  click_frame "$2" "$3"
  expect_gone "$frame_id" "$1 after its close"
}

# A frame stays through the close request and takes a click at (X, Y) of the frame, on a button that shows
# another menu or page.
expect_frame_stays() { # WHAT X Y
  wm_close "$frame_id" "$1"
  expect_still_takes_click "$frame_id" "$1" $((frame_x + $2)) $((frame_y + $3)) "$frame_x" $((frame_y + 60)) 618 480
}

# The year picker of the remote Date/Time view's year field (the date format is year first) stays through the
# close request and takes a click on its first year: the field shows that year, and the picker goes.
remote_year_picker() {
  local field_x=$((frame_x + 197 + 140)) field_y=$((frame_y + 83 + 8)) before picker first
  step="the year picker"
  digest_of "$field_x" "$field_y" 70 14 || fail "cannot read the screen"
  first=$digest
  before=$(window_ids)
  picker_open() { new_window "$before"; }
  new_id=""
  click_frame $((197 + 175)) $((83 + 15))
  wait_for 30 picker_open || fail "no year picker under the year field"
  picker=$new_id
  client_origin "$picker" || fail "cannot read where the year picker lies"
  wm_close "$picker" "year picker"
  step="the year picker after the close request"
  # Four columns of (210 - 13) / 4 pixels: the first year's cell lies from x 13, y 9.
  click_at $((origin_x + 13 + 16)) $((origin_y + 9 + 7))
  year_chosen() { ! window_shown "$picker" && digest_of "$field_x" "$field_y" 70 14 && [ "$digest" != "$first" ]; }
  wait_for 20 year_chosen || fail "the year picker did not take its first year after the close request"
  log "the year picker stayed through the close request and took a year"
}

remote_search() {
  open_main_frame "remote search" 361
  remote_year_picker
  expect_frame_stays "remote search" "$(frame_button_x 2)" "$frame_button_y"
  close_frame "remote search" "$frame_close_x" "$frame_close_y"
}

remote_setup() {
  open_main_frame "remote setup" 362
  expect_frame_stays "remote setup" "$(frame_button_x 2)" "$frame_button_y"
  close_frame "remote setup" "$frame_cancel_x" "$frame_cancel_y"
}

local_search() {
  open_main_frame "local search" 363
  expect_frame_stays "local search" "$(frame_button_x 1)" "$frame_button_y"
  close_frame "local search" "$frame_close_x" "$frame_close_y"
}

# The local setup frame: its menu's second entry shows another page.
local_setup() {
  open_main_frame "local setup" 364
  expect_frame_stays "local setup" "$menu_entry_x" "$(menu_entry_y 1)"
  close_frame "local setup" "$frame_cancel_x" "$frame_cancel_y"
}

# A box (W x H) of the main window's control ID ends by the close request, as its Alt+F4 ends it, and gives the
# keyboard back to the main window.
box_ends() { # WHAT ID W H
  step="the $1"
  control_at "$2"
  want_w=$3 want_h=$4
  click_until_window "$cx" "$cy" 60 || fail "no $1 (${3}x${4})"
  local box=$found_id
  wm_close "$box" "$1"
  expect_gone "$box" "$1 after the close request"
  wait_keyboard "$main_id" "the main window after the $1"
  log "the close request ended the $1"
}

# The firmware dialog (398 x 222) over an image of the simulator's: it stays through the close request, and its
# Close (strip 2012, 86 x 27 at (306, 187)) still lights under the pointer. Escape ends it.
firmware_dialog() {
  local image="$tmp/home/ZR7400/Upgrade/app.img" upgrade upgrade_x upgrade_y
  step="the simulator's firmware image"
  sim_command "firmware $image"
  wait_for 30 test -s "$image" || fail "the simulator's firmware command wrote no image to $image"
  step="Firmware upgrade and its notice's OK"
  control_at 374
  want_w=408 want_h=136
  click_until_window "$cx" "$cy" 30 || fail "no notice after Firmware upgrade"
  close_notice
  want_w=398 want_h=222
  wait_for 30 find_window_of_size || fail "no firmware dialog (398x222)"
  upgrade=$found_id upgrade_x=$found_x upgrade_y=$found_y
  wm_close "$upgrade" "firmware dialog"
  step="the firmware dialog's Close under the pointer after the close request"
  close_lit() { look_at $((upgrade_x + 306)) $((upgrade_y + 187)) 2012 86 27 && [ "$look_frame" = 2 ]; }
  pointer_to $((upgrade_x + 348)) $((upgrade_y + 199))
  wait_for 20 close_lit || fail "the firmware dialog's Close does not light under the pointer (frame ${look_frame:-?})"
  window_shown "$upgrade" || fail "the close request ended the firmware dialog"
  log "the firmware dialog stayed through the close request"
  step="Escape in the firmware dialog"
  xdotool key Escape
  expect_gone "$upgrade" "firmware dialog after Escape"
}

# The split bar (399 x 44 at (440, 756) on the 1280 x 800 screen) of the full-screen video: it shows where the
# pointer rests on its place.
split_bar_shows() {
  want_w=399 want_h=44 found_x="" found_y=""
  if find_window_of_size && [ "$found_x" = 440 ] && [ "$found_y" = 756 ]; then
    grab "$tmp/bar.png" || return 1
    bar_skin=$("$mainwin_checker" skin "$tmp/bar.png" $((440 + 357)) $((756 + 4)) 38 36 "$module" 1540 |
      awk '$1 == "skin" { print $2 }')
    [ "${bar_skin:-0}" -ge 70 ] && return 0
  fi
  pointer_to 441 797
  pointer_to 442 790
  return 1
}

# The full-screen video window stays through the close request: its split bar still comes under the pointer.
# Escape ends full screen.
full_screen_video() {
  local video
  step="full screen"
  control_at 329
  click_at "$cx" "$cy"
  want_w=1280 want_h=800
  wait_for 20 find_window_of_size || fail "no full-screen video window"
  video=$found_id
  pointer_to 640 300
  wm_close "$video" "full-screen video window"
  step="the split bar after the close request"
  wait_for 60 split_bar_shows || fail "no split bar under the pointer after the close request"
  window_shown "$video" || fail "the close request ended the full-screen video window"
  log "the full-screen video window stayed through the close request"
  step="Escape on the full-screen video"
  xdotool key Escape
  full_gone() { want_w=1280 want_h=800; ! find_window_of_size; }
  wait_for 20 full_gone || fail "the full-screen window stayed after Escape"
}

# The main window ends by the close request, and the program with it (status 0).
main_window_ends() {
  local limit status
  wm_close "$main_id" "main window"
  step="the program's end after the close request to the main window"
  limit=$(($(now_s) + 60))
  while [ "$(now_s)" -lt "$limit" ] && kill -0 "$prog_pid" 2>/dev/null; do sleep 0.2; done
  kill -0 "$prog_pid" 2>/dev/null && fail "the program did not end within 60 s of the close request"
  wait "$prog_pid"
  status=$?
  prog_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  log "the close request ended the main window and the program (status 0)"
}

# ---- the program connected to the simulator -------------------------------------------------------------------

start_xvfb
start_simulator --channels 4 --size 352x240 --fps 5 --threads 2
start_program
wait_main_window
connect_through_dialog ""
controls=$("$mainwin_checker" controls "$main_w" "$main_h") || fail "cannot read the main window's controls"

remote_search
remote_setup
local_search
local_setup
box_ends "screen layout list" 394 433 457
box_ends "notice of Firmware upgrade without an image" 374 408 136
firmware_dialog
full_screen_video
main_window_ends
log "passed"
exit 0
