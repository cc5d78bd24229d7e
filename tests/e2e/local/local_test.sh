#!/usr/bin/env bash
# The offline half of the program end to end under Xvfb, with real input events. A file set is downloaded
# first by the program's own download code from a recorder simulator (zr_e2e_makeset): channels 1-4 of
# 2024-03-14 from 12:00:00 to 12:09:59 (recorder time, UTC) into the storage root of the program's fresh home.
# One scenario per run:
#
#   local      never connected: the local search button opens the local search; its calendar marks the 14th
#              alone, the day view shows bars on rows 1-4 alone over the set's span; a click on the bars at
#              12:05:00 and Play start local playback: the pictures of channels 1-4, the play clock at the
#              chosen time and running on; the stop button ends it.
#   bookmark   during such a playback the sub toolbar's Add with a typed title writes the bookmark of the
#              shown time; after the stop the bookmark list shows it, and its Play starts local playback at
#              the bookmark's time.
#   clientlog  connected through the connect dialog and disconnected with the connect button; the local
#              search's Log tab lists the client's own log: the start, the log-in and the disconnect of this run.
#   storageroot  a bookmark added during such a playback; the local setup's storage folder changed to another
#              folder through its folder chooser and OK: a notice names the old folder, where the recordings and
#              the bookmark stay (the new folder gets no bookmark file, the old one's stays as it was, also
#              after the new folder's bookmark list has been opened); the old folder chosen again: no notice,
#              and its bookmark list shows the bookmark.
#   seek       a set of 15 minutes whose key frames fall on every 13th second: Play from the day view at
#              12:05:00 shows 12:05:00 first (not the next key frame's time), and while it plays, the day view's
#              Play at 12:10:00 moves it to 12:10:00.
#   damaged    the first record of 12:05:05 claims 5000 bytes more than it has: the playback from 12:05:00
#              runs on past that second. A bookmark added then, and after the stop the first record of the
#              bookmark's second given a coded length far past the end of the file: the bookmark's Play starts
#              at the next second, not at the start of the set.
#   replay     a set of 30 s whose key frames lie 15 s apart, as the recorder's own do, played from the file
#              list runs to its end and pauses there by itself (the clock at the last second, Pause lit); the
#              position slider dragged back a little, past the last key frame, shows that time and stays paused;
#              Fast forward then plays on from there to the end again; dragged back to a quarter, between two
#              key frames, it shows that time; Play then plays on from there.
#
#   local_test.sh SCENARIO PROGRAM SIMULATOR MAKESET CHECKER MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR
#
# The calendar, the day view and the bookmark list are kept as screenshots in OUT_DIR (local-*.png). Every wait
# polls with a generous time-out, so a slow or busy machine only makes the test take longer. On failure it
# names the step, keeps a screenshot and the logs in OUT_DIR (local-SCENARIO-failure*) and exits 1.
set -uo pipefail

[ $# -eq 9 ] || {
  echo "usage: local_test.sh SCENARIO PROGRAM SIMULATOR MAKESET CHECKER MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR" >&2
  exit 2
}
scenario=$1 program=$2 simulator=$3 makeset=$4 checker=$5 mainwin_checker=$6 program_checker=$7 grabber=$8
out_dir=$9
case "$scenario" in local | bookmark | clientlog | storageroot | seek | damaged | replay) ;; *) echo "unknown scenario $scenario" >&2; exit 2 ;; esac
for f in "$program" "$simulator" "$makeset" "$checker" "$mainwin_checker" "$program_checker" "$grabber"; do
  [ -x "$f" ] || { echo "local_test: $f is not an executable" >&2; exit 2; }
done
program=$(realpath "$program") simulator=$(realpath "$simulator") makeset=$(realpath "$makeset")
checker=$(realpath "$checker") mainwin_checker=$(realpath "$mainwin_checker")
program_checker=$(realpath "$program_checker") grabber=$(realpath "$grabber")
bin_dir=$(dirname "$program")
dialogs="$bin_dir/dialogs"
module="$bin_dir/MrecRes.res"
[ -d "$dialogs" ] && [ -f "$module" ] || { echo "local_test: no dialogs or module beside $program" >&2; exit 2; }
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
failure_prefix="$out_dir/local-$scenario${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}-failure"
rm -f "$failure_prefix".png "$failure_prefix"-*.log

harness_name="local-${scenario}${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}_test"
# The harness's checker reads the dialog templates.
checker_for_harness=$program_checker
# shellcheck source=../program/harness.sh
source "$(dirname "$(realpath "$0")")/../program/harness.sh"
harness_init
# harness.sh calls the template reader "checker"; this script's own checker is local_checker.
local_checker=$checker
checker=$checker_for_harness

# The set: recorder time is UTC, and so is the program's clock.
export TZ=UTC
set_year=2024 set_month=3 set_day=14
set_start=$(date -u -d '2024-03-14 12:00:00' +%s)
set_seconds=600
set_first=$((12 * 3600)) set_last=$((12 * 3600 + set_seconds - 1)) # seconds of the day
chosen=$((12 * 3600 + 5 * 60))                                       # 12:05:00, where the test plays from
makeset_options=()
# The seek scenario: a longer set whose key frames lie 13 s apart, so that the day view's times (whole five
# minutes: one column of the whole day is 300 s) fall between them.
if [ "$scenario" = seek ]; then
  set_seconds=900 set_last=$((12 * 3600 + 900 - 1)) makeset_options=(keys=13)
fi
# The replay scenario plays a whole set at its own speed: a short one, with key frames at its first second
# and 15 s later.
if [ "$scenario" = replay ]; then
  set_seconds=30 set_last=$((12 * 3600 + 30 - 1)) makeset_options=(keys=15)
fi

# ---- helpers -----------------------------------------------------------------------------------------------

# Clicks control ID of template IDD, whose client area lies at (LEFT, TOP) on the screen.
click_control() { # IDD ID LEFT TOP
  local cx cy
  read -r cx cy <<<"$(template_centre "$1" "$2")"
  [ -n "$cx" ] || fail "the template $1 has no control $2"
  click_at $(($3 + cx)) $(($4 + cy))
}

# Presses a Play button (control ID of template IDD at (LEFT, TOP), as click_control) and sets play_clicked to
# the time just before the press: the playback cannot start before it, however late this script runs again
# after the press on a busy machine.
click_play() { # IDD ID LEFT TOP
  local cx cy
  read -r cx cy <<<"$(template_centre "$1" "$2")"
  [ -n "$cx" ] || fail "the template $1 has no control $2"
  pointer_to $(($3 + cx)) $(($4 + cy))
  play_clicked=$(now_s)
  xdotool click 1
}

click_main_button() { # ID
  local line
  line=$(grep -m 1 "^button $1 " <<<"$main_layout") || fail "no button $1 in the main window's layout"
  set -- $line
  click_at $((main_x + $3)) $((main_y + $4))
}

hhmmss() { printf '%02d:%02d:%02d' $(($1 / 3600)) $(($1 / 60 % 60)) $(($1 % 60)); }

# ---- the set, the program ----------------------------------------------------------------------------------

start_xvfb
step="downloading the set"
store="$tmp/home/ZR7400"
mkdir -p "$tmp/home"
QT_QPA_PLATFORM=offscreen "$makeset" "$store" e2e "$set_start" "$set_seconds" 4 2 "${makeset_options[@]}" >"$tmp/makeset.out" 2>&1 ||
  { cat "$tmp/makeset.out" >&2; fail "the set could not be downloaded"; }
log "the set: $(tr '\n' ' ' <"$tmp/makeset.out")"

start_program
wait_main_window
main_layout=$("$local_checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
video_area=$("$mainwin_checker" layout "$main_w" "$main_h" | grep '^video ') || fail "no video area"
read -r _ video_l video_t video_r video_b <<<"$video_area"

# The connect dialog the program opens at its start: Cancel (or, for clientlog, the simulator's account).
step="waiting for the connect dialog"
find_connect_dialog
connect_id=$dlg_id

# ---- the local search --------------------------------------------------------------------------------------

# Opens the local search frame with the main window's button; sets frame_x, frame_y, frame_id.
open_local_search() {
  step="opening the local search"
  click_main_button 363
  want_w=618 want_h=546
  wait_for 30 find_window_of_size || fail "no local search frame (618x546) within 30 s"
  frame_id=$found_id frame_x=$found_x frame_y=$found_y
  log "local search at ($frame_x, $frame_y)"
}

# The shown pictures: sets cells_count and cells_channels ("1 2 3 4").
read_cells() {
  grab "$tmp/cells.png" || return 1
  "$mainwin_checker" cells "$tmp/cells.png" $((main_x + video_l)) $((main_y + video_t)) $((main_x + video_r)) \
    $((main_y + video_b)) >"$tmp/cells.txt" 2>&1 || return 1
  cells_count=$(awk '$1 == "cells" { print $2 }' "$tmp/cells.txt")
  cells_channels=$(awk '$1 == "channels" { for (i = 2; i <= NF; ++i) print $i }' "$tmp/cells.txt" | sort -n |
    tr '\n' ' ' | sed 's/ $//')
}
shows_set_channels() { read_cells && [ "$cells_channels" = "1 2 3 4" ]; }

# The clock shows the set's day between FROM and TO (seconds of the day).
clock_between() { read_clock && [ "$clock_date" = 2024-03-14 ] && [ "$clock_time" -ge "$1" ] && [ "$clock_time" -le "$2" ]; }

# The sub toolbar of the playback (248 x 54) when shown: sets bar_x, bar_y, bar_id.
find_sub_toolbar() {
  want_w=248 want_h=54
  find_window_of_size || return 1
  bar_id=$found_id bar_x=$found_x bar_y=$found_y
}

# Plays from the day view: the calendar's marked day, a click on the bars at the chosen time, Play. Keeps the
# screenshots of the calendar and the day view when asked (keep).
play_from_day_view() { # [keep]
  open_local_search
  local menu_x menu_y view_x view_y x y
  read -r menu_x menu_y <<<"$(template_pos 131)"
  read -r view_x view_y <<<"$(template_pos 135)"
  step="the local calendar"
  click_control 131 452 $((frame_x + menu_x)) $((frame_y + menu_y))
  calendar_marks_set_day() {
    grab "$tmp/calendar.png" &&
      marked=$("$local_checker" calendar "$tmp/calendar.png" $((frame_x + view_x)) $((frame_y + view_y)) \
        "$set_year" "$set_month") &&
      [ "$marked" = "marked $set_day" ]
  }
  wait_for 20 calendar_marks_set_day ||
    fail "the calendar of $set_year-$set_month does not mark day $set_day alone ($marked)"
  [ "${1:-}" = keep ] && cp "$tmp/calendar.png" "$out_dir/local-calendar.png"
  log "the calendar marks day $set_day of $set_year-$set_month alone"

  step="the day view"
  read -r _ x y <<<"$("$local_checker" day-button "$set_year" "$set_month" "$set_day")"
  click_at $((frame_x + view_x + x)) $((frame_y + view_y + y))
  read -r view_x view_y <<<"$(template_pos 136)"
  day_shows_set_bars() {
    grab "$tmp/day.png" &&
      bars=$("$local_checker" day-bars "$tmp/day.png" $((frame_x + view_x)) $((frame_y + view_y)) \
        "$set_first" "$set_last") &&
      [ "$bars" = "bars 1 2 3 4" ]
  }
  wait_for 20 day_shows_set_bars || fail "the day view shows [$bars], not bars on rows 1-4 alone at the set's span"
  [ "${1:-}" = keep ] && cp "$tmp/day.png" "$out_dir/local-day.png"
  log "the day view shows bars on rows 1-4 alone, $(hhmmss "$set_first") to $(hhmmss "$set_last")"

  step="choosing $(hhmmss "$chosen") and Play"
  read -r _ x <<<"$("$local_checker" day-x "$chosen")"
  click_at $((frame_x + view_x + x)) $((frame_y + view_y + 80)) # on the row of channel 1
  click_play 136 482 $((frame_x + view_x)) $((frame_y + view_y))
  frame_gone() { ! window_shown "$frame_id"; }
  wait_for 20 frame_gone || fail "the local search stayed open after Play"
}

# Local playback of the set starts: the four channels' pictures with the clock on the set's day, and the clock
# between FROM and TO (seconds of the day) in the first readings after them. Without TO, TO is FROM plus the
# seconds from just before the Play press to just after the screenshot, and 3 more: the clock shows the second
# of the picture read next, up to a frame's time before it is due, and the whole seconds of both ends cost up to
# one more. Both ends lie outside the span they bound, as a busy machine may stretch it by seconds on either
# side (this script runs again long after the press; the screenshot is taken long after it is asked for).
# Counting readings, not seconds, keeps a playback from another time from passing once it has run into the
# range, however seldom a busy machine reads the screen.
expect_playing() { # WHAT FROM [TO]
  step="$1"
  local from=$2 to=${3:-} readings=0
  on_set_day() { read_grid && [ "$grid_channels" = "1 2 3 4" ] && read_clock && [ "$clock_date" = 2024-03-14 ]; }
  wait_for 120 on_set_day || fail "the pictures show channels [${grid_channels:-}] and the clock ${clock_date:-?}, not channels 1-4 of 2024-03-14"
  in_range() {
    local read=0
    read_clock || read=1
    to=${3:-$((from + clock_shot_s - play_clicked + 3))}
    [ "$read" = 0 ] && [ "$clock_date" = 2024-03-14 ] && [ "$clock_time" -ge "$from" ] &&
      [ "$clock_time" -le "$to" ]
  }
  until in_range "$@"; do
    readings=$((readings + 1))
    [ "$readings" -lt 3 ] ||
      fail "the clock shows $(hhmmss "$clock_time"), not between $(hhmmss "$from") and $(hhmmss "$to")"
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
  done
  log "$1: channels 1-4, the clock at $clock_date $(hhmmss "$clock_time")"
}

# The playback runs on: the clock at least 3 s past SECOND within 60 s, the pictures still there.
expect_running_on() { # SECOND
  step="the playback running on"
  later() { clock_between $(($1 + 3)) "$set_last" && read_grid && [ "$grid_channels" = "1 2 3 4" ]; }
  wait_for 60 later "$1" || fail "the clock stays at $(hhmmss "$clock_time") (the pictures show [$grid_channels])"
  log "the playback runs on: the clock at $(hhmmss "$clock_time")"
}

# The channels the cells of an N x N split of the video area show (default 2: the set's channels play in
# the 4-split), -1 for a cell without a picture: sets grid_channels.
read_grid() { # [N]
  grab "$tmp/grid.png" || return 1
  grid_channels=$("$local_checker" grid "$tmp/grid.png" $((main_x + video_l)) $((main_y + video_t)) \
    $((main_x + video_r)) $((main_y + video_b)) "${1:-2}" | sed 's/^channels //')
}
no_pictures() { read_grid 4 && ! grep -qE '(^| )[0-9]' <<<"$grid_channels"; }

# The stop button: the playback's sub toolbar is first dragged further up over the video by its free left edge,
# as a user moves it out of the way, then the button ends the playback.
stop_playback() {
  step="the stop button"
  find_sub_toolbar || fail "no sub toolbar during the playback"
  xdotool mousemove --sync $((bar_x + 8)) $((bar_y + 6)) mousedown 1
  xdotool mousemove --sync $((bar_x + 8)) $((bar_y - 40))
  xdotool mousemove --sync $((bar_x + 8)) $((bar_y - 160)) mouseup 1
  bar_moved() { find_sub_toolbar && [ "$bar_y" -lt $((main_y + main_h - 100)) ]; }
  wait_for 10 bar_moved || fail "the sub toolbar could not be moved off the stop button"
  click_main_button 345
  stopped() {
    no_pictures && read_clock && [ "$clock_date" != 2024-03-14 ] &&
      ! find_sub_toolbar
  }
  wait_for 20 stopped || fail "after Stop the pictures show [$grid_channels], the clock $clock_date, the sub toolbar ${bar_id:-none}"
  log "Stop ended the playback: no pictures, the PC's clock, no sub toolbar"
}

# During a playback, the sub toolbar's Add with the title "gate" typed: the bookmark file of the storage root
# holds it alone, at the played time. Sets marks (the file), mark_time and mark_sec.
add_bookmark() {
  step="adding a bookmark"
  find_sub_toolbar || fail "no sub toolbar during the playback"
  read -r cx cy <<<"$(template_centre 1010 1014)"
  click_at $((bar_x + cx)) $((bar_y + cy))
  # The title is typed into the bar, whose Add (the bookmark button's strip) then lies at (197, 10), in place of
  # the bookmark list's button.
  taking_title() { look_at $((bar_x + 197)) $((bar_y + 10)) 2287 37 36 && [ "$look_frame" -ge 0 ] && [ "$look_percent" -ge 95 ]; }
  wait_for 20 taking_title || fail "the sub toolbar shows no Add for a title after the bookmark button"
  wait_keyboard "$bar_id" "the sub toolbar"
  xdotool type --delay 40 -- "gate"
  click_at $((bar_x + 197 + 18)) $((bar_y + 10 + 18))
  marks="$store/Log/BookMarkInfo.log"
  bookmark_written() { line=$("$local_checker" bookmarks "$marks" 2>/dev/null) && [ -n "$line" ]; }
  wait_for 20 bookmark_written || fail "no bookmark in $marks after Add"
  [ "$(wc -l <<<"$line")" = 1 ] || fail "the bookmark file holds more than the one bookmark: $line"
  read -r _ _ mark_time mark_title <<<"$line"
  mark_sec=$((mark_time % 86400))
  [ "$mark_title" = gate ] || fail "the bookmark's title is [$mark_title], not gate"
  [ "$mark_sec" -ge $((chosen + 8)) ] && [ "$mark_sec" -le "$set_last" ] ||
    fail "the bookmark's time $(hhmmss "$mark_sec") is not the played time"
  log "the bookmark \"gate\" at $(hhmmss "$mark_sec")"
}

# Local search > Bookmark: sets frame_*, view_x, view_y and list_*.
open_bookmark_list() {
  open_local_search
  step="the bookmark list"
  read -r menu_x menu_y <<<"$(template_pos 131)"
  read -r view_x view_y <<<"$(template_pos 1023)"
  click_control 131 453 $((frame_x + menu_x)) $((frame_y + menu_y))
  read -r list_x list_y list_w list_h <<<"$(grep '^CONTROL 914 ' "$dialogs/1023.dlg" | awk '{ print $5, $6, $7, $8 }')"
}

# The bookmark list shows the bookmark of add_bookmark (its screenshot kept as SHOT); sets row_y, the row's top.
expect_bookmark_listed() { # SHOT
  open_bookmark_list
  mark_text=$(date -u -d "@$mark_time" '+%Y-%m-%d  %H:%M:%S')
  lists_bookmark() {
    grab "$tmp/bookmarks.png" &&
      "$local_checker" text "$tmp/bookmarks.png" $((frame_x + view_x + list_x)) $((frame_y + view_y + list_y)) \
        "$list_w" "$list_h" "$mark_text" gate >"$tmp/texts.txt"
  }
  wait_for 20 lists_bookmark || fail "the bookmark list does not show \"$mark_text\" and \"gate\": $(cat "$tmp/texts.txt")"
  cp "$tmp/bookmarks.png" "$1"
  read -r _ _ row_y _ < <(grep '^text ' "$tmp/texts.txt")
  log "the bookmark list shows \"$mark_text gate\""
}

# The listed bookmark's row (of expect_bookmark_listed) selected and its Play pressed: the frame closes.
play_bookmark() {
  step="Play from the bookmark"
  click_at $((frame_x + view_x + list_x + 100)) $((row_y + 6))
  click_play 1023 484 $((frame_x + view_x)) $((frame_y + view_y))
  frame_gone() { ! window_shown "$frame_id"; }
  wait_for 20 frame_gone || fail "the local search stayed open after the bookmark's Play"
}

# Cancel of the local search frame (at (549, 527) of it), until the frame has gone.
close_local_search() {
  step="closing the local search"
  click_at $((frame_x + 549)) $((frame_y + 527))
  frame_gone() { ! window_shown "$frame_id"; }
  wait_for 20 frame_gone || fail "the local search stayed open after Cancel"
}

# The local setup's storage folder changed to DIR: the LSetup button opens the frame (618 x 546), a click on
# the storage folder (at (400, 235) of it) the folder chooser (400 high, at least 640 wide: as wide as its
# columns need), whose name field takes DIR and Return; then OK (at (448, 527) of the frame).
choose_storage_folder() { # DIR
  step="the local setup"
  local line setup_id setup_x setup_y chooser
  line=$(grep -m 1 "^button 364 " <<<"$main_layout") || fail "no button 364 in the main window's layout"
  set -- "$1" $line
  want_w=618 want_h=546
  click_until_window $((main_x + $4)) $((main_y + $5)) 30 || fail "no local setup frame (618x546)"
  setup_id=$found_id setup_x=$found_x setup_y=$found_y
  step="choosing $1 as the storage folder"
  want_w=640+ want_h=400
  click_until_window $((setup_x + 400)) $((setup_y + 235)) 30 || fail "no folder chooser (400 high, at least 640 wide)"
  chooser=$found_id
  chooser_gone() { ! window_shown "$chooser"; }
  # The chooser's name field has the focus once the chooser has the keyboard. The name is typed once: keys
  # typed again while a slow chooser is on its way out would go to the local setup below it.
  wait_keyboard "$chooser" "the folder chooser"
  xdotool key ctrl+a
  xdotool type --delay 30 -- "$1"
  xdotool key Return
  wait_for 30 chooser_gone || fail "the folder chooser did not take $1"
  step="OK of the local setup"
  click_at $((setup_x + 448)) $((setup_y + 527))
  setup_gone() { ! window_shown "$setup_id"; }
  wait_for 20 setup_gone || fail "the local setup stayed after OK"
  log "the storage folder: $1"
}

# A notice box (136 high, at least 408 wide: a long line widens it) other than the main window: sets
# box_{id,x,y,w}.
find_notice() {
  local line
  while read -r line; do
    set -- $line
    if [ "$5" = 136 ] && [ "$4" -ge 408 ] && [ "$1" != "${main_id:-}" ]; then
      box_id=$1 box_x=$2 box_y=$3 box_w=$4
      return 0
    fi
  done < <(list_windows)
  return 1
}

# Local search > File List, the set's row and Play: the frame closes.
play_from_file_list() {
  open_local_search
  local menu_x menu_y view_x view_y list_x list_y
  read -r menu_x menu_y <<<"$(template_pos 131)"
  read -r view_x view_y <<<"$(template_pos 10028)"
  step="the file list"
  click_control 131 454 $((frame_x + menu_x)) $((frame_y + menu_y))
  read -r list_x list_y <<<"$(grep '^CONTROL 914 ' "$dialogs/10028.dlg" | awk '{ print $5, $6 }')"
  lists_set() {
    grab "$tmp/files.png" &&
      "$local_checker" text "$tmp/files.png" $((frame_x + view_x + list_x)) $((frame_y + view_y + list_y)) 399 60 \
        e2e >"$tmp/texts.txt"
  }
  wait_for 20 lists_set || fail "the file list does not show the set e2e: $(cat "$tmp/texts.txt")"
  local row_y
  read -r _ _ row_y _ < <(grep '^text ' "$tmp/texts.txt")
  step="the set's row and Play"
  click_at $((frame_x + view_x + list_x + 100)) $((row_y + 6))
  click_control 10028 482 $((frame_x + view_x)) $((frame_y + view_y))
  play_clicked=$(now_s)
  frame_gone() { ! window_shown "$frame_id"; }
  wait_for 20 frame_gone || fail "the local search stayed open after the file list's Play"
}

# The pointer rests on the video, away from the play buttons, whose looks are read.
rest_pointer() { pointer_to $((main_x + (video_l + video_r) / 2)) $((main_y + (video_t + video_b) / 2)); }
pause_lit() { rest_pointer && button_look 343 && [ "$button_frame" = 1 ]; }

# The position slider's thumb taken at its right end and let go at NUM / DEN of its width.
drag_slider_back() { # NUM DEN
  local line left top right bottom y
  line=$(grep -m 1 "^slider 420 " <<<"$main_layout") || fail "no position slider in the main window's layout"
  read -r _ _ left top right bottom <<<"$line"
  y=$((main_y + (top + bottom) / 2))
  xdotool mousemove --sync $((main_x + right - 3)) "$y" mousedown 1
  xdotool mousemove --sync $((main_x + right - 12)) "$y"
  xdotool mousemove --sync $((main_x + left + (right - left) * $1 / $2)) "$y" mouseup 1
}

case "$scenario" in
local | bookmark | storageroot | seek | damaged | replay)
  step="cancelling the connect dialog"
  read -r cx cy <<<"$(template_centre 105 2)"
  click_at $((dlg_x + cx)) $((dlg_y + cy))
  connect_gone() { ! window_shown "$connect_id"; }
  wait_for 20 connect_gone || fail "the connect dialog stayed after Cancel"
  ;;
esac

case "$scenario" in
local)
  play_from_day_view keep
  expect_playing "local playback from $(hhmmss "$chosen")" "$chosen"
  expect_running_on "$clock_time"
  stop_playback
  ;;

bookmark)
  play_from_day_view
  expect_playing "local playback from $(hhmmss "$chosen")" "$chosen"
  # The bookmark lies well past the chosen time, so a later play of it cannot be mistaken for that one.
  expect_running_on $((chosen + 5))

  add_bookmark
  stop_playback
  expect_bookmark_listed "$out_dir/local-bookmarks.png"

  play_bookmark
  expect_playing "local playback from the bookmark" "$mark_sec"
  ;;

storageroot)
  play_from_day_view
  expect_playing "local playback from $(hhmmss "$chosen")" "$chosen"
  expect_running_on $((chosen + 5))
  add_bookmark
  stop_playback
  cp "$marks" "$tmp/marks.kept"

  second="$tmp/home/Second folder"
  mkdir -p "$second"
  choose_storage_folder "$second"
  step="the notice of what stays in the old folder"
  wait_for 20 find_notice || fail "no notice after the change of the storage folder"
  grab "$out_dir/local-storage-notice.png" || true
  close_notice "$box_id" $((box_x + box_w / 2 - 204)) "$box_y"
  log "a notice ($box_w x 136) named the old folder"
  [ -d "$second/Download" ] && [ -d "$second/Log" ] || fail "the new folder has no Download and Log folders"
  [ -e "$second/Log/BookMarkInfo.log" ] && fail "the new folder got a bookmark file"
  cmp -s "$marks" "$tmp/marks.kept" || fail "the old folder's bookmark file changed"

  open_bookmark_list
  close_local_search
  [ -e "$second/Log/BookMarkInfo.log" ] && fail "the new folder's bookmark list made a bookmark file"
  cmp -s "$marks" "$tmp/marks.kept" || fail "the new folder's bookmark list changed the old folder's bookmarks"
  log "the new folder's bookmark list left the bookmarks in the old folder as they were"

  choose_storage_folder "$store"
  expect_bookmark_listed "$out_dir/local-storage-bookmarks.png"
  find_notice && fail "a notice after choosing the old folder again, whose new folder kept nothing"
  cmp -s "$marks" "$tmp/marks.kept" || fail "the bookmark file changed"
  close_local_search
  ;;

seek)
  # 12:05:00 lies 1 s after a key frame and 12 s before the next; 12:10:00 2 s after one and 11 s before the next.
  play_from_day_view
  expect_playing "local playback from $(hhmmss "$chosen") between key frames" "$chosen"
  # While it plays, the local search opens again on the day view it played from, its cursor's time on: rows
  # 1-4 show their bars (the cursor's highlight may make every row stand out).
  open_local_search
  read -r view_x view_y <<<"$(template_pos 136)"
  step="the day view during the playback"
  day_again() {
    grab "$tmp/day.png" &&
      bars=$("$local_checker" day-bars "$tmp/day.png" $((frame_x + view_x)) $((frame_y + view_y)) \
        "$set_first" "$set_last") &&
      [[ "$bars" == "bars 1 2 3 4"* ]]
  }
  wait_for 20 day_again || fail "the day view shows [$bars], not bars on rows 1-4 over the set's span"
  chosen=$((12 * 3600 + 10 * 60))
  step="choosing $(hhmmss "$chosen") and Play during the playback"
  read -r _ x <<<"$("$local_checker" day-x "$chosen")"
  click_at $((frame_x + view_x + x)) $((frame_y + view_y + 80))
  click_play 136 482 $((frame_x + view_x)) $((frame_y + view_y))
  search_gone() { ! window_shown "$frame_id"; }
  wait_for 20 search_gone || fail "the local search stayed open after Play"
  expect_playing "the playback moved by the day view to $(hhmmss "$chosen"), between key frames" "$chosen"
  expect_running_on "$clock_time"
  stop_playback
  ;;

damaged)
  step="damaging the set"
  damaged_sec=$((chosen + 5))
  "$local_checker" damage "$store/Download/e2e.vid" $((set_start + damaged_sec - set_first)) 5000 >"$tmp/damage.out" ||
    fail "the set could not be damaged"
  log "$(cat "$tmp/damage.out"): the first record of $(hhmmss "$damaged_sec") claims 5000 bytes more"
  play_from_day_view
  expect_playing "local playback from $(hhmmss "$chosen")" "$chosen"
  expect_running_on "$damaged_sec"
  add_bookmark
  stop_playback

  step="damaging the bookmark's second"
  "$local_checker" damage "$store/Download/e2e.vid" "$mark_time" =2147483632 >"$tmp/damage.out" ||
    fail "the set could not be damaged at the bookmark"
  log "$(cat "$tmp/damage.out"): the first record of $(hhmmss "$mark_sec") reaches past the end of the file"
  expect_bookmark_listed "$out_dir/local-damaged-bookmarks.png"
  play_bookmark
  expect_playing "local playback from the bookmark at the damaged second" $((mark_sec + 1))
  stop_playback
  ;;

replay)
  play_from_file_list
  expect_playing "local playback of the set from the file list" "$set_first"
  at_end() { pause_lit && clock_between "$set_last" "$set_last"; }
  wait_at_end() {
    step="the play's end"
    wait_for 120 at_end || fail "the play did not pause at $(hhmmss "$set_last") (the clock at $(hhmmss "${clock_time:-0}"), Pause shows frame ${button_frame:-?})"
    log "the play paused itself at its last second $(hhmmss "$set_last")"
  }
  # Drags the slider back to NUM / DEN of its width and waits for the pictures of a time from FROM to TO
  # (seconds of the set) with Pause lit; sets dropped. The thumb's width and the rounding leave a few seconds
  # either way.
  drag_back_to() { # NUM DEN FROM TO
    step="dragging the slider back to $1/$2 of its width"
    drag_slider_back "$1" "$2"
    moved_back() { clock_between $((set_first + $1)) $((set_first + $2)) && pause_lit; }
    wait_for 30 moved_back "$3" "$4" || fail "after the drag the clock shows $(hhmmss "${clock_time:-0}") and Pause frame ${button_frame:-?}"
    dropped=$clock_time
    log "the drag showed $(hhmmss "$dropped"), paused"
  }
  wait_at_end

  # A little back: after the last key frame (15 s), before the end.
  drag_back_to 7 8 20 26
  step="Fast forward after the small drag"
  click_main_button 342
  wait_for 30 clock_between $((dropped + 2)) "$set_last" ||
    fail "Fast forward: the clock stays at $(hhmmss "${clock_time:-0}")"
  log "Fast forward plays on: the clock at $(hhmmss "$clock_time")"
  wait_at_end

  # To a quarter: between the key frames at 0 s and 15 s.
  drag_back_to 1 4 4 11
  step="Play after the large drag"
  click_main_button 347
  expect_running_on "$dropped"
  stop_playback
  ;;

clientlog)
  # The log is judged, not the pictures: five a second are enough to see the live view.
  start_simulator --channels 4 --size 352x240 --fps 5 --threads 2
  connect_through_dialog "$tmp/typed.png"
  step="waiting for the live pictures"
  live() { read_grid && [ "$grid_channels" = "1 2 3 4" ]; }
  wait_for 60 live || fail "no live pictures of channels 1-4 after the log-in (the cells show [$grid_channels])"
  log "logged in: live pictures"
  step="disconnecting"
  click_main_button 360
  wait_for 30 no_pictures || fail "the live pictures stayed after the connect button (the cells show [$grid_channels])"
  # Every end of the link brings the link-lost notice, the operator's own as well: its one button (100 x 27
  # at (154, 104) of the 408 x 136 box) closes it.
  step="the link-lost notice"
  want_w=408 want_h=136
  wait_for 20 find_window_of_size || fail "no notice after the disconnect"
  close_notice
  log "disconnected"

  open_local_search
  step="the client's log"
  click_control 130 432 "$frame_x" "$frame_y"
  read -r view_x view_y <<<"$(template_pos 141)"
  read -r list_x list_y list_w list_h <<<"$(grep '^CONTROL 914 ' "$dialogs/141.dlg" | awk '{ print $5, $6, $7, $8 }')"
  lists_run() {
    grab "$tmp/log.png" &&
      "$local_checker" text "$tmp/log.png" $((frame_x + view_x + list_x)) $((frame_y + view_y + list_y)) \
        "$list_w" "$list_h" " Disconnected" " Logged in" " Program started" "$user" >"$tmp/texts.txt"
  }
  # The event texts as the rows hold them, after one blank.
  wait_for 20 lists_run || fail "the log view does not list the run's events: $(tr '\n' ';' <"$tmp/texts.txt")"
  cp "$tmp/log.png" "$out_dir/local-log.png"
  row_of() { awk -v word="$1" '$1 == "text" && $4 == word { print $3; exit }' "$tmp/texts.txt"; }
  disconnected_y=$(row_of Disconnected) logged_in_y=$(row_of Logged) started_y=$(row_of Program)
  [ "$disconnected_y" -lt "$logged_in_y" ] && [ "$logged_in_y" -lt "$started_y" ] ||
    fail "the rows stand at y $disconnected_y (disconnect), $logged_in_y (log-in), $started_y (start): not newest first"
  log "the log view lists the disconnect, the log-in as $user and the start, newest first"
  ;;
esac

log "passed"
exit 0
