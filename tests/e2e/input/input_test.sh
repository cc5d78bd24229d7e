#!/usr/bin/env bash
# The program's input end to end under Xvfb against the recorder simulator, with real input events (the X
# server's own wheel, buttons and keys through xdotool), on a bare X server or under openbox
# (ZR_E2E_WINDOW_MANAGER). One scenario per run:
#
#   wheel    the wheel over every kind of list, with the pointer on the list and the keyboard elsewhere (no
#            click into the list first): the remote search's log list, the details of a setup change (its rows
#            fit, its columns do not: it moves sideways), the remote setup's list popup of more languages than it
#            shows at once (its pages), the local search's log and its bookmark list (a client log and a
#            bookmark file of forty entries each, written before the start). A notch down shows other rows, a
#            notch up the first ones again.
#   chooser  the local setup's storage folder chooser open when the connection ends (the simulator's close):
#            the notice comes over it, and Cancel in the chooser takes the chooser from the screen at once,
#            while the notice stays until its OK.
#   drag     the picture viewer (Save, then Load picture) dragged by its picture, and while the button is held
#            the connection ends: the notice comes, the viewer stops following the pointer, and after the
#            release the notice has the keyboard and its OK takes the click.
#   popup    the remote setup's account list (27 accounts) under a click on the Account field of the screen
#            of 1280 x 800: the list lies whole on the screen, and a click on its last entry chooses it.
#
#   input_test.sh SCENARIO PROGRAM SIMULATOR SEARCH_CHECKER LOCAL_CHECKER MAINWIN_CHECKER PROGRAM_CHECKER
#                 GRABBER OUT_DIR
#
# The frames (618 x 546) are found by their size and their controls clicked where their layout puts them
# (frame coordinates below). Every wait polls with a generous time-out; on failure the test names the step,
# keeps a screenshot and the logs in OUT_DIR (input-SCENARIO-failure*).
set -uo pipefail

[ $# -eq 9 ] || {
  echo "usage: input_test.sh SCENARIO PROGRAM SIMULATOR SEARCH_CHECKER LOCAL_CHECKER MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR" >&2
  exit 2
}
scenario=$1 program=$2 simulator=$3 search_checker=$4 local_checker=$5 mainwin_checker=$6 checker=$7 grabber=$8
out_dir=$9
case "$scenario" in wheel | chooser | drag | popup) ;; *) echo "unknown scenario $scenario" >&2; exit 2 ;; esac
for f in "$program" "$simulator" "$search_checker" "$local_checker" "$mainwin_checker" "$checker" "$grabber"; do
  [ -x "$f" ] || { echo "input_test: $f is not an executable" >&2; exit 2; }
done
program=$(realpath "$program") simulator=$(realpath "$simulator") search_checker=$(realpath "$search_checker")
local_checker=$(realpath "$local_checker") mainwin_checker=$(realpath "$mainwin_checker")
checker=$(realpath "$checker") grabber=$(realpath "$grabber")
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
failure_prefix="$out_dir/input-$scenario${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}-failure"
rm -f "$failure_prefix".png "$failure_prefix"-*.log

harness_name="input_test_$scenario${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}"
# shellcheck source=../program/harness.sh
source "$(dirname "$(realpath "$0")")/../program/harness.sh"
harness_init

# The recorder's clock at 2026-05-20 14:00 UTC: its log over the three days before holds some 40 entries.
export TZ=UTC
recorder_now=$(date -u -d "2026-05-20 14:00:00" +%s)

# ---- places ------------------------------------------------------------------------------------------------

# shellcheck source=../search/frame_places.sh
source "$(dirname "$(realpath "$0")")/../search/frame_places.sh"
# A frame's Cancel and close mark.
frame_cancel_x=549 frame_cancel_y=526
frame_close_x=593 frame_close_y=25
# The part of a view's list that shows rows in every list (below it some lists have a bar or buttons).
list_left=199 list_top=85 list_w=395 list_h=300

frame_gone() { ! window_shown "$frame_id"; }

# A frame of the main window's button (main window coordinates X Y): sets frame_id, frame_x, frame_y.
open_frame() { # WHAT X Y
  step="opening the $1"
  want_w=618 want_h=546
  click_until_window $((main_x + $2)) $((main_y + $3)) 60 || fail "no $1 (618x546) within 60 s of its button"
  frame_id=$found_id frame_x=$found_x frame_y=$found_y
  log "the $1 at ($frame_x, $frame_y)"
}

open_remote_setup() {
  local rsetup_x rsetup_y
  read -r _ rsetup_x rsetup_y <<<"$("$checker" layout "$main_w" "$main_h" | grep '^rsetup ')"
  [ -n "$rsetup_x" ] || fail "cannot compute the main window's layout"
  open_frame "remote setup" "$rsetup_x" "$rsetup_y"
}

close_frame() { # WHAT X Y (frame coordinates of its Cancel or close mark)
  step="closing the $1"
  click_frame "$2" "$3"
  wait_for 30 frame_gone || fail "the $1 stayed open"
}

# A window of the program's other than the main window and the frame that was not there before (BEFORE, the
# list_windows of then): sets new_id new_x new_y new_w new_h.
new_window() { # BEFORE
  local line
  line=$(list_windows | awk -v main="$main_id" -v frame="${frame_id:-}" -v before="$1" \
    'BEGIN { n = split(before, b, " "); for (i = 1; i <= n; ++i) seen[b[i]] = 1 }
     $1 != main && $1 != frame && !($1 in seen) { print; exit }')
  [ -n "$line" ] || return 1
  read -r new_id new_x new_y new_w new_h <<<"$line"
}
window_ids() { list_windows | awk '{ printf "%s ", $1 }'; }

# Where the client area of window ID lies on the screen: sets origin_x origin_y. Under a window manager that
# frames the window (a title bar) xdotool's place of it is the frame's offset off.
client_origin() { # ID
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  origin_x=$(awk -F: '/Absolute upper-left X/ { print $2 + 0 }' <<<"$info")
  origin_y=$(awk -F: '/Absolute upper-left Y/ { print $2 + 0 }' <<<"$info")
  [ -n "$origin_x" ] && [ -n "$origin_y" ]
}

# Clicks the field at (X, Y) of the frame until a popup (a new window) shows, at most 30 s: the page may still
# be on its way after the click that opened it. Sets new_id new_x new_y new_w new_h.
open_popup_of() { # WHAT X Y
  local before deadline=$(($(now_s) + 30))
  before=$(window_ids)
  popup_open() { new_window "$before"; }
  new_id=""
  while [ -z "$new_id" ] && [ "$(now_s)" -lt "$deadline" ]; do
    click_frame "$2" "$3"
    wait_for 5 popup_open || new_id=""
  done
  [ -n "$new_id" ] || fail "no $1 under its field within 30 s"
  log "the $1: ${new_w}x${new_h} at ($new_x, $new_y)"
}

# The text lines of the shown view's list, at least MIN (zr_search_check rows): sets rows.
list_rows() { # MIN
  xdotool mousemove --sync $((frame_x + 5)) $((frame_y + 300))
  grab "$tmp/rows.png" || return 1
  "$search_checker" rows "$tmp/rows.png" $((frame_x + list_left)) $((frame_y + list_top)) 399 373 >"$tmp/rows.txt" ||
    return 1
  rows=$(awk '$1 == "rows" { print $2 }' "$tmp/rows.txt")
  [ "$rows" -ge "$1" ]
}

# ---- the wheel -------------------------------------------------------------------------------------------

# What the rectangle of the screen shows, as a digest (zr_program_check digest): sets digest.
digest_of() { # X Y W H
  grab "$tmp/digest.png" || return 1
  digest=$("$checker" digest "$tmp/digest.png" "$@") || return 1
  digest=${digest#digest }
}

# The wheel over the list WHAT in the rectangle, the pointer resting on it and nothing clicked there: a notch
# down shows something else there, a notch up what was there before. The screenshot of the list after the
# notch down stays in OUT_DIR.
expect_wheel_scrolls() { # WHAT X Y W H
  local what=$1 first
  shift
  step="the wheel over $what"
  pointer_to $(($1 + $3 / 2)) $(($2 + $4 / 2))
  digest_of "$@" || fail "cannot read the screen"
  first=$digest
  xdotool click 5
  moved() { digest_of "$@" && [ "$digest" != "$first" ]; }
  wait_for 10 moved "$@" || fail "$what shows the same after a notch of the wheel down"
  cp "$tmp/digest.png" "$out_dir/input-wheel-$(tr ' ' '-' <<<"$what")$wm_variant.png"
  xdotool click 4
  back() { digest_of "$@" && [ "$digest" = "$first" ]; }
  wait_for 10 back "$@" || fail "$what does not show its first rows again after a notch of the wheel up"
  log "the wheel moves $what down and back"
}

# The list of the frame's view, once it shows at least MIN rows, under the wheel.
expect_view_list_scrolls() { # WHAT MIN
  wait_for 30 list_rows "$2" || fail "$1 shows ${rows:-no} rows"
  expect_wheel_scrolls "$1" $((frame_x + list_left)) $((frame_y + list_top)) "$list_w" "$list_h"
}

scenario_wheel() {
  local language_x=519 language_y=95
  # The remote search's log list.
  read -r _ _ search_x search_y <<<"$(grep '^button 361 ' <<<"$layout")"
  open_frame "remote search" "$search_x" "$search_y"
  step="the Log menu"
  click_frame "$(frame_button_x 2)" "$frame_button_y"
  expect_view_list_scrolls "the remote log list" 21

  # The details of the operation log's newest entry (a setup change): rows that fit, columns that do not.
  step="Details of the newest setup change"
  open_newest_setup_details
  expect_view_list_scrolls "the details list" 4
  close_frame "remote search" "$frame_close_x" "$frame_close_y"

  # The remote setup's language list: more languages than its labels, a page at a time.
  open_remote_setup
  step="the language list of the System menu's Basic page"
  click_frame "$(frame_button_x 2)" "$frame_button_y"
  open_popup_of "language list" "$language_x" "$language_y"
  expect_wheel_scrolls "the setup's language list" "$new_x" "$new_y" "$new_w" "$new_h"
  xdotool key Escape
  close_frame "remote setup" "$frame_cancel_x" "$frame_cancel_y"

  # The local search's log and bookmarks.
  read -r _ _ lsearch_x lsearch_y <<<"$(grep '^button 363 ' <<<"$layout")"
  open_frame "local search" "$lsearch_x" "$lsearch_y"
  step="the local search's Log tab"
  click_frame "$(frame_button_x 1)" "$frame_button_y"
  expect_view_list_scrolls "the local log list" 21
  step="the bookmark list"
  click_frame "$(frame_button_x 0)" "$frame_button_y"
  local menu_x menu_y entry_x entry_y
  read -r menu_x menu_y <<<"$(template_pos 131)"
  read -r entry_x entry_y <<<"$(template_centre 131 453)"
  [ -n "$entry_x" ] || fail "the local search menu's template has no bookmark entry"
  click_frame $((menu_x + entry_x)) $((menu_y + entry_y))
  expect_view_list_scrolls "the bookmark list" 21
}

# ---- a box over a chooser ----------------------------------------------------------------------------------

scenario_chooser() {
  local lsetup_x lsetup_y chooser_id chooser_x chooser_y notice_id notice_x notice_y
  local program_layout
  program_layout=$("$checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
  read -r _ _ lsetup_x lsetup_y <<<"$(grep '^button 364 ' <<<"$program_layout")"
  open_frame "local setup" "$lsetup_x" "$lsetup_y"
  step="the storage folder's chooser"
  want_w=640 want_h=400
  click_until_window $((frame_x + 469)) $((frame_y + 236)) 30 || fail "no folder chooser (640x400) within 30 s"
  chooser_id=$found_id
  client_origin "$chooser_id" || fail "cannot read where the chooser lies"
  chooser_x=$origin_x chooser_y=$origin_y
  log "the folder chooser at ($chooser_x, $chooser_y)"

  step="the connection ends while the chooser is open"
  sim_command close
  want_w=408 want_h=136
  wait_for 30 find_window_of_size || fail "no notice after the connection ended"
  notice_id=$found_id notice_x=$found_x notice_y=$found_y
  window_shown "$chooser_id" || fail "the chooser went when the notice came"
  log "the notice at ($notice_x, $notice_y) over the chooser"

  step="Cancel in the chooser while the notice is open"
  click_at $((chooser_x + 590)) $((chooser_y + 378))
  chooser_gone() { ! window_shown "$chooser_id"; }
  wait_for 10 chooser_gone || fail "the chooser stays on the screen behind the notice after its Cancel"
  window_shown "$notice_id" || fail "the notice went with the chooser"
  grab "$tmp/shot.png" && cp "$tmp/shot.png" "$out_dir/input-chooser$wm_variant.png"
  log "the chooser went at once; the notice stays"
  step="the notice's OK"
  close_notice "$notice_id" "$notice_x" "$notice_y"
  window_shown "$frame_id" || fail "the local setup went with the notice"
  close_frame "local setup" "$frame_cancel_x" "$frame_cancel_y"
}

# ---- a box during a drag -----------------------------------------------------------------------------------

scenario_drag() {
  local program_layout save_x save_y load_x load_y before viewer_x viewer_y notice_id notice_x notice_y
  program_layout=$("$checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
  read -r _ _ save_x save_y <<<"$(grep '^button 372 ' <<<"$program_layout")"
  read -r _ _ load_x load_y <<<"$(grep '^button 373 ' <<<"$layout")"

  step="saving the shown pictures"
  want_w=356 want_h=86
  click_until_window $((main_x + save_x)) $((main_y + save_y)) 30 || fail "no name prompt (356x86) after Save"
  wait_keyboard "$found_id" "the name prompt"
  xdotool type --delay 30 -- pic
  xdotool key Return
  saved() { [ -s "$tmp/home/ZR7400/Saved/pic_01.jpg" ]; }
  wait_for 30 saved || fail "no picture saved: $(ls "$tmp/home/ZR7400/Saved" 2>&1)"

  step="Load picture"
  before=$(window_ids)
  click_at $((main_x + load_x)) $((main_y + load_y))
  open_dialog() { new_window "$before" && [ "$(xdotool getwindowname "$new_id" 2>/dev/null)" = Open ]; }
  wait_for 30 open_dialog || fail "no Open dialog after Load picture"
  wait_keyboard "$new_id" "the Open dialog"
  xdotool type --delay 30 -- pic_01.jpg
  xdotool key Return
  want_w=844 want_h=676
  wait_for 30 find_window_of_size || fail "no picture viewer (844x676) after the picture was opened"
  viewer_x=$found_x viewer_y=$found_y
  log "the picture viewer at ($viewer_x, $viewer_y)"

  step="dragging the viewer by its picture"
  local x=$((viewer_x + 300)) y=$((viewer_y + 200))
  pointer_to "$x" "$y"
  xdotool mousedown 1
  xdotool mousemove --sync $((x + 20)) $((y + 20))
  moved_by_drag() { find_window_of_size && [ "$found_x" = $((viewer_x + 20)) ] && [ "$found_y" = $((viewer_y + 20)) ]; }
  wait_for 10 moved_by_drag || { xdotool mouseup 1; fail "the viewer does not follow the drag"; }

  step="the connection ends while the button is held"
  sim_command close
  want_w=408 want_h=136
  wait_for 30 find_window_of_size || { xdotool mouseup 1; fail "no notice after the connection ended"; }
  notice_id=$found_id notice_x=$found_x notice_y=$found_y
  xdotool mousemove --sync $((x + 60)) $((y + 50))
  xdotool mouseup 1
  want_w=844 want_h=676
  find_window_of_size && [ "$found_x" = $((viewer_x + 20)) ] && [ "$found_y" = $((viewer_y + 20)) ] ||
    fail "the viewer followed the pointer after the notice came: at ($found_x, $found_y)"
  log "the notice came during the drag; the viewer stopped at ($found_x, $found_y)"

  step="the notice after the release"
  wait_keyboard "$notice_id" "the notice"
  grab "$tmp/shot.png" && cp "$tmp/shot.png" "$out_dir/input-drag$wm_variant.png"
  close_notice "$notice_id" "$notice_x" "$notice_y"
  log "the notice has the keyboard and took the click on its OK"
}

# ---- a popup on a small screen -----------------------------------------------------------------------------

scenario_popup() {
  local screen_h n last_y
  open_remote_setup
  step="the account list of the System menu's Accounts page"
  click_frame "$(frame_button_x 2)" "$frame_button_y"
  click_at $((frame_x + menu_entry_x)) $((frame_y + $(menu_entry_y 1)))
  open_popup_of "account list" 459 124
  grab "$tmp/shot.png" && cp "$tmp/shot.png" "$out_dir/input-popup$wm_variant.png"
  screen_h=$(xdpyinfo | awk '$1 == "dimensions:" { split($2, d, "x"); print d[2] }')
  n=$(((new_h - 10) / 21))
  [ "$n" = 27 ] || fail "the account list shows $n entries, not the 27 accounts"
  [ "$new_y" -ge 0 ] && [ $((new_y + new_h)) -le "$screen_h" ] ||
    fail "the account list runs off the screen: $new_h pixels high from $new_y"

  step="choosing the last account"
  last_y=$((new_y + 9 + 21 * (n - 1) + 7))
  click_at $((new_x + new_w / 2)) "$last_y"
  popup_gone() { ! window_shown "$new_id"; }
  wait_for 10 popup_gone || fail "a click on the last account did not choose it (the list stays open)"
  log "the last account was chosen"
  close_frame "remote setup" "$frame_cancel_x" "$frame_cancel_y"
}

# ---- the program connected to the simulator ----------------------------------------------------------------

start_xvfb
sim_args=(--channels 4 --size 352x240 --fps 5 --threads 2 --time-offset $((recorder_now - $(date -u +%s))))
[ "$scenario" = wheel ] && sim_args+=(--languages 40)
start_simulator "${sim_args[@]}"
if [ "$scenario" = wheel ]; then
  step="writing the client log and the bookmarks"
  mkdir -p "$tmp/home/ZR7400/Log"
  "$local_checker" client-log "$tmp/home/ZR7400/Log/zr7400.log" 40 &&
    "$local_checker" add-bookmarks "$tmp/home/ZR7400/Log/BookMarkInfo.log" 40 ||
    fail "cannot write the client log or the bookmark file"
fi
start_program
wait_main_window
layout=$("$mainwin_checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
connect_through_dialog ""

"scenario_$scenario"
log "passed"
exit 0
