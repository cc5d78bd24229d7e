#!/usr/bin/env bash
# The remote search end to end under Xvfb against the recorder simulator, with real input events. One scenario
# per run:
#
#   search    the main window's Search button opens the search frame; its calendar marks exactly the days
#             of the simulator's catalogue; a day's time bars show its recordings per channel; Play from a
#             time clicked on the bars shows remote playback whose pictures carry that recorded time; its
#             sub toolbar lies over the video, snaps to the video's edge when dragged and follows Max; Stop
#             ends it (the video window empties) and Live brings live view back.
#   download  the Backup calendar, a day, a span of five minutes clicked on the bars, Calculate, Backup with
#             a typed name; the progress bar moves; when it ends the set is on disk and the local set reader
#             reads it as a closed set of that span.
#   log       the Log menu lists the recorder's log; Details of its newest setup change shows the value rows,
#             whose column comes whole into view when the list's horizontal bar is dragged; Play on the
#             event list's newest entry starts remote playback of that event (its time and channels).
#   kill      such a download, killed (SIGKILL) while it runs (the simulator holds its stream part way, so
#             that it cannot end first) once its set on the disk reads back: after the kill the set reads back
#             with all it held; the program started again plays it from the local search's file list.
#   diskfull  such a download into a storage root on a filesystem of its own (a 140 MB tmpfs in a namespace
#             of the program's, filled by the test to 1 MB free while the simulator holds the download part
#             way; where no namespace can be made, a 6 MB file size limit of the program): when the disk fills,
#             once the download goes on, it stops at once (the disk-full notice, the bar gone, the recorder
#             told), the set holds what came and reads back, and the local search's file list plays it.
#   print     with a print queue of the test's own as the default printer (a cupsd of its own with a PDF
#             queue, print/print_queue.sh): Print on each of the seven log lists of the Log menu, and then on
#             the local search's Log tab, each gives its job on the queue, whose PDF reads back with the
#             list's document name, title, numbered rows and the footers "- n / m -" of its pages.
#   refused   a recorder that refuses playback (PLAY_ON_FAIL with code 83, no data, after dropping live view):
#             Play from a time on the day's bars closes the frame and shows the no-data notice, and once it is
#             closed the live pictures of the four channels move again.
#
#   search_test.sh SCENARIO PROGRAM SIMULATOR CHECKER MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR
#
# The recorder's clock is set to 2026-03-15 14:00 UTC (the log scenario: 2026-05-20 14:00), so that its
# catalogue (three days up to then) and its log over it are the same at every run. The frame (618 x 546) is found by its size; its controls are
# clicked where the frame's layout puts them (frame and view coordinates below). Screenshots of the calendar,
# the day view and the log view go to OUT_DIR (search-*.png) beside the gallery's. Every wait polls with a
# generous time-out; on failure it names the step, keeps a screenshot and the logs (search-SCENARIO-failure*).
set -uo pipefail

[ $# -eq 8 ] || {
  echo "usage: search_test.sh SCENARIO PROGRAM SIMULATOR CHECKER MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR" >&2
  exit 2
}
scenario=$1 program=$2 simulator=$3 search_checker=$4 mainwin_checker=$5 checker=$6 grabber=$7 out_dir=$8
case "$scenario" in search | download | kill | diskfull | log | print | refused) ;; *) echo "unknown scenario $scenario" >&2; exit 2 ;; esac
for f in "$program" "$simulator" "$search_checker" "$mainwin_checker" "$checker" "$grabber"; do
  [ -x "$f" ] || { echo "search_test: $f is not an executable" >&2; exit 2; }
done
program=$(realpath "$program") simulator=$(realpath "$simulator") search_checker=$(realpath "$search_checker")
mainwin_checker=$(realpath "$mainwin_checker") checker=$(realpath "$checker") grabber=$(realpath "$grabber")
module="$(dirname "$program")/MrecRes.res"
[ -f "$module" ] || { echo "search_test: no resource module beside $program" >&2; exit 2; }
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
failure_prefix="$out_dir/search-$scenario${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}-failure"
rm -f "$failure_prefix".png "$failure_prefix"-*.log

harness_name="search_test_$scenario${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}"
# shellcheck source=../program/harness.sh
source "$(dirname "$(realpath "$0")")/../program/harness.sh"
harness_init
if [ "$scenario" = print ]; then
  # shellcheck source=../print/print_queue.sh
  source "$(dirname "$(realpath "$0")")/../print/print_queue.sh"
  trap 'print_queue_stop; harness_cleanup' EXIT
fi

# The recorder's times are its own clock broken down as UTC; the program shows them so in any zone, and its
# own clock is read in UTC here too.
export TZ=UTC
recorder_now=$(date -u -d "2026-03-15 14:00:00" +%s)
[ "$scenario" = log ] && recorder_now=$(date -u -d "2026-05-20 14:00:00" +%s)

# ---- waiting and clicking -----------------------------------------------------------------------------------

# shellcheck source=frame_places.sh
source "$(dirname "$(realpath "$0")")/frame_places.sh"
# The pointer away from every control (over the frame's border), so that nothing shows its hover look.
park_pointer() { xdotool mousemove --sync $((frame_x + 5)) $((frame_y + 300)); }
shot() { grab "$tmp/shot.png"; }
keep_shot() { cp "$tmp/shot.png" "$out_dir/$1"; }

# The day views' bar area: x 113 + t / 300 on the whole day; any y from 70 to 359.
bar_x() { echo $((113 + $1 / 300)); }
bar_y=200

# Requests the simulator received: the count of NAME so far; the payload of the last one.
request_count() { grep -c "^request $1 " "$tmp/sim.out"; }
last_payload() { awk -v n="$1" '$1 == "request" && $2 == n { p = $5 } END { print p }' "$tmp/sim.out"; }
# The big-endian word at byte OFFSET of a hex payload.
payload_word() { echo $((16#${1:$(($2 * 2)):8})); }

# ---- the main window's video --------------------------------------------------------------------------------

read_cells() {
  local l t r b
  read -r _ l t r b <<<"$(grep '^video ' <<<"$layout")"
  shot || return 1
  "$mainwin_checker" cells "$tmp/shot.png" $((main_x + l)) $((main_y + t)) $((main_x + r)) $((main_y + b)) \
    >"$tmp/cells.txt" 2>&1 || return 1
  cells_count=$(awk '$1 == "cells" { print $2 }' "$tmp/cells.txt")
  cells_channels=$(awk '$1 == "channels" { $1 = ""; print substr($0, 2) }' "$tmp/cells.txt")
  cells_times=$(awk '$1 == "times" { $1 = ""; print substr($0, 2) }' "$tmp/cells.txt")
}

live_view() { # the four channels' live pictures: no recorded time in them
  read_cells && [ "$cells_count" = 4 ] && [ "$cells_channels" = "1 2 3 4" ] && [ "$cells_times" = "-1 -1 -1 -1" ]
}

# Remote playback since PRESSED (SECONDS) from recorded second of the day FROM: every cell whose channel
# is in CHANNELS shows a recorded time from FROM to FROM plus the time since the press and a little more.
playing_from() { # FROM PRESSED "CHANNELS"
  local from=$1 pressed=$2 want=" $3 " i=0 n=0 ch t
  read_cells || return 1
  local -a chans times
  read -r -a chans <<<"$cells_channels"
  read -r -a times <<<"$cells_times"
  for ch in "${chans[@]}"; do
    t=${times[$i]:--1}
    i=$((i + 1))
    [[ "$want" == *" $ch "* ]] || continue
    [ "$t" -ge "$from" ] && [ "$t" -le $((from + $(now_s) - pressed + 3)) ] || return 1
    n=$((n + 1))
  done
  [ "$n" -ge 1 ]
}

# Waits for playback from FROM and then for its pictures to move on (a later recorded time).
expect_playback() { # WHAT FROM PRESSED "CHANNELS"
  step="$1"
  wait_for 120 playing_from "$2" "$3" "$4" ||
    fail "no playback from second $2 of the day: cells [$cells_channels] show times [$cells_times]"
  # The latest recorded second any cell shows (a cell of a channel that is not played shows none).
  latest() { local t m=-1; for t in $cells_times; do [ "$t" -gt "$m" ] && m=$t; done; echo "$m"; }
  local first
  first=$(latest)
  log "$1: the pictures show recorded seconds [$cells_times] of channels [$cells_channels]"
  step="$1: the playback runs on"
  moved_on() { playing_from "$2" "$3" "$4" && [ "$(latest)" -gt "$first" ]; }
  wait_for 60 moved_on "$@" || fail "the pictures stay at second $first: [$cells_times]"
  log "$1: later the pictures show [$cells_times]"
}

# ---- the playback sub toolbar --------------------------------------------------------------------------------

# Where the remote playback's sub toolbar (55 x 54) is now: sets bar_x, bar_y.
sub_toolbar_at() {
  want_w=55 want_h=54
  find_window_of_size || return 1
  bar_x=$found_x bar_y=$found_y
}
# The bar centred on the main window (W x H at main_x, main_y) over the bottom edge of its video area.
sub_toolbar_centred() { # W H
  local vl vt vr vb
  read -r _ vl vt vr vb <<<"$("$mainwin_checker" layout "$1" "$2" | grep '^video ')"
  sub_toolbar_at && [ "$bar_x" = $((main_x + ($1 - 55) / 2)) ] && [ "$bar_y" = $((main_y + vb - 54)) ]
}
# The sub toolbar of a remote playback lies over the video, clear of the buttons below it; dragged by its body
# near the video's left edge and below the video it snaps onto the edge and stays over the video; Max places
# it again for the new size, and so does the way back.
sub_toolbar_over_the_video() {
  local vl vt vr vb
  read -r _ vl vt vr vb <<<"$(grep '^video ' <<<"$layout")"
  step="the sub toolbar over the video"
  wait_for 20 sub_toolbar_centred "$main_w" "$main_h" ||
    fail "the sub toolbar lies at (${bar_x:-?}, ${bar_y:-?}), not centred over the video's bottom edge"
  log "the sub toolbar lies at ($bar_x, $bar_y), over the video's bottom edge"
  # Its one button marks a section; it must not look like the recorder's recording sign, a red dot.
  step="the sub toolbar's section mark"
  grab "$tmp/bar.png" || fail "cannot grab the screen"
  local reds
  reds=$("$mainwin_checker" reds "$tmp/bar.png" "$bar_x" "$bar_y" 55 54 | awk '$1 == "reds" { print $2 }')
  [ "${reds:-1}" = 0 ] || fail "the sub toolbar's section mark shows $reds red pixels: it looks like a recording sign"
  step="dragging the sub toolbar"
  pointer_to $((bar_x + 50)) $((bar_y + 27))
  xdotool mousedown 1
  local x=$((bar_x + 50)) y=$((bar_y + 27)) to_x=$((main_x + vl + 10 + 50)) to_y=$((main_y + vb + 60)) i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((x + (to_x - x) * i / 8)) $((y + (to_y - y) * i / 8))
    sleep 0.05
  done
  xdotool mouseup 1
  dropped_on_edge() { sub_toolbar_at && [ "$bar_x" = $((main_x + vl)) ] && [ "$bar_y" = $((main_y + vb - 54)) ]; }
  wait_for 10 dropped_on_edge ||
    fail "dragged near the video's left edge and below it, the sub toolbar lies at ($bar_x, $bar_y), not ($((main_x + vl)), $((main_y + vb - 54)))"
  log "dragged, the sub toolbar snapped onto the video's left edge at ($bar_x, $bar_y)"
  step="Max with the sub toolbar"
  read -r _ _ max_x max_y <<<"$(grep '^button 378 ' <<<"$layout")"
  click_at $((main_x + max_x)) $((main_y + max_y))
  restored() { find_main_window && [ "$main_w" = 928 ] && [ "$main_h" = 712 ]; }
  wait_for 20 restored || fail "Max did not bring the main window to 928 x 712"
  wait_for 20 sub_toolbar_centred 928 712 ||
    fail "after Max the sub toolbar lies at (${bar_x:-?}, ${bar_y:-?}), not centred over the video of the 928 x 712 window"
  log "after Max the sub toolbar lies at ($bar_x, $bar_y) over the video of the window at ($main_x, $main_y)"
  read -r _ _ max_x max_y <<<"$("$mainwin_checker" layout 928 712 | grep '^button 378 ')"
  click_at $((main_x + max_x)) $((main_y + max_y))
  maximised() { find_main_window && [ "$main_w" = 1280 ] && [ "$main_h" = 800 ]; }
  wait_for 20 maximised || fail "Max did not fill the screen again"
  wait_for 20 sub_toolbar_centred "$main_w" "$main_h" ||
    fail "back at full size the sub toolbar lies at (${bar_x:-?}, ${bar_y:-?})"
  log "back at full size the sub toolbar lies at ($bar_x, $bar_y)"
}

# ---- the search frame ---------------------------------------------------------------------------------------

open_search_frame() {
  step="opening the search frame"
  local search_x search_y
  read -r _ _ search_x search_y <<<"$(grep '^button 361 ' <<<"$layout")"
  want_w=618 want_h=546
  # The log-in may still be on its way: Search is pressed again while no frame shows.
  click_until_window $((main_x + search_x)) $((main_y + search_y)) 60 ||
    fail "no search frame (618x546) within 60 s of Search"
  frame_id=$found_id frame_x=$found_x frame_y=$found_y
  log "search frame at ($frame_x, $frame_y)"
}

frame_gone() { ! window_shown "$frame_id"; }

# The shown month: the one of the catalogue's last recording (the calendar opens on the latest month).
month_of_catalogue() {
  local last_end
  last_end=$(awk '$1 == "segment" { e = $3 } END { print e }' "$tmp/catalog.txt")
  cal_month=$(date -u -d "@$last_end" +%Y-%m)
  cal_first=$(date -u -d "$cal_month-01" +%s)
  cal_weekday=$(date -u -d "$cal_month-01" +%w)
  cal_days=$(date -u -d "$cal_month-01 +1 month -1 day" +%d)
  cal_days=$((10#$cal_days))
  # The days of that month that hold a recorded second.
  expected_days=$(awk -v f="$cal_first" -v n="$cal_days" '$1 == "segment" {
      if ($3 < f) next
      for (d = ($2 < f ? 0 : int(($2 - f) / 86400)); d <= int(($3 - f) / 86400) && d < n; ++d) m[d + 1] = 1
    } END { for (d = 1; d <= n; ++d) if (d in m) printf "%s%d", (s++ ? " " : ""), d }' "$tmp/catalog.txt")
}

calendar_shows_catalogue() {
  park_pointer
  shot || return 1
  "$search_checker" calendar "$tmp/shot.png" $((frame_x + 197)) $((frame_y + 83)) "$cal_weekday" "$cal_days" \
    "$module" >"$tmp/calendar.txt" 2>&1 || return 1
  marked=$(awk '$1 == "marked" { $1 = ""; print substr($0, 2) }' "$tmp/calendar.txt")
  [ "$marked" = "$expected_days" ] && grep -qx 'unknown' "$tmp/calendar.txt"
}

# Opens the calendar of the menu (0 Search, 1 Backup) and checks its marked days.
open_calendar() { # MENU
  step="the calendar of menu $1"
  click_frame "$(frame_button_x "$1")" "$frame_button_y"
  click_at $((frame_x + menu_entry_x)) $((frame_y + $(menu_entry_y 2)))
  wait_for 30 calendar_shows_catalogue ||
    fail "the calendar of $cal_month marks days [${marked:-}], the catalogue has recordings on [$expected_days]"
  log "the calendar of $cal_month marks days [$marked], as the catalogue has"
}

# Opens day DAY of the shown month and checks the bars of every channel row.
day_bars_right() {
  park_pointer
  shot || return 1
  "$search_checker" daybars "$tmp/shot.png" $((frame_x + 197)) $((frame_y + 83)) "$module" "$tmp/catalog.txt" \
    "$day_start" >"$tmp/bars.txt" 2>&1
}
open_day() { # DAY
  step="day $1 of the calendar"
  local c=$((cal_weekday + $1 - 1))
  day_start=$((cal_first + ($1 - 1) * 86400))
  click_view $((4 + 57 * (c % 7) + 26)) $((107 + 30 * (c / 7) + 12))
  wait_for 30 day_bars_right || { cat "$tmp/bars.txt" >&2; fail "the day view's bars do not show the catalogue's recordings of $cal_month-$1"; }
  log "the day view of $cal_month-$1 shows the catalogue's recordings: $(grep -c 'expected: [0-9]' "$tmp/bars.txt") channel rows with bars"
}

# The text lines of the shown view's list, at least MIN: sets rows (and the lines' tops in rows.txt).
list_rows() { # MIN
  park_pointer
  shot || return 1
  "$search_checker" rows "$tmp/shot.png" $((frame_x + 199)) $((frame_y + 85)) 399 389 >"$tmp/rows.txt" || return 1
  rows=$(awk '$1 == "rows" { print $2 }' "$tmp/rows.txt")
  [ "$rows" -ge "$1" ]
}

# ---- a download ----------------------------------------------------------------------------------------------

# Starts the download of 08:30:00 to 08:35:00 of the test day from the Backup calendar under the typed NAME and
# waits until its progress bar moves, or, given a command, runs that as soon as the bar shows. Sets from, to
# (seconds of the day) and bar_id.
start_download() { # NAME [COMMAND]
  open_calendar 1
  open_day "$test_day"

  step="choosing 08:30:00 to 08:35:00 on the bars"
  from=$((8 * 3600 + 30 * 60)) to=$((8 * 3600 + 35 * 60))
  click_view "$(bar_x $from)" "$bar_y"
  click_view 112 37 # the end's mode box
  click_view "$(bar_x $to)" "$bar_y"

  step="Calculate"
  click_view "$view_left_button_x" "$view_button_y"
  wait_for 30 grep -q '^request TRANS_ON_REQ ' "$tmp/sim.out" || fail "Calculate sent no TRANS_ON_REQ"
  payload=$(last_payload TRANS_ON_REQ)
  [ "$(payload_word "$payload" 16)" = $((day_start + from)) ] && [ "$(payload_word "$payload" 20)" = $((day_start + to)) ] ||
    fail "TRANS_ON_REQ asked for $(payload_word "$payload" 16) to $(payload_word "$payload" 20), not $((day_start + from)) to $((day_start + to))"

  step="Backup and the name prompt"
  # Backup (strip 2258, 97 x 22 at (304, 396) of the view) is enabled once the size answer is in.
  backup_enabled() { park_pointer && look_at $((frame_x + 197 + 304)) $((frame_y + 83 + 396)) 2258 97 22 && [ "$look_frame" = 0 ]; }
  wait_for 30 backup_enabled || fail "Backup does not look enabled within 30 s of Calculate (it shows frame ${look_frame:-?})"
  click_view "$view_right_button_x" "$view_button_y"
  want_w=356 want_h=86
  wait_for 30 find_window_of_size || fail "no name prompt (356x86) within 30 s of Backup"
  prompt_id=$found_id
  wait_keyboard "$prompt_id" "the name prompt"
  xdotool type --delay 30 -- "$1"
  xdotool key Return

  # The bar first, while the download runs; what stays once it has begun is checked after.
  step="the progress bar"
  want_w=354 want_h=40
  wait_for 30 find_window_of_size || fail "no progress bar (354x40) while the download runs"
  bar_id=$found_id
  prompt_gone() { ! window_shown "$prompt_id"; }
  wait_for 20 prompt_gone || fail "the name prompt stayed open after Return"
  wait_for 30 frame_gone || fail "the search frame stayed open after Backup"
  wait_for 30 grep -q '^request TRANS_DATA_REQ ' "$tmp/sim.out" || fail "Backup sent no TRANS_DATA_REQ"
  # The simulator holds the stream part way (--download-hold): what the test does while the download runs
  # comes before the stream goes on.
  if [ -n "${2:-}" ]; then
    "$2"
    return
  fi
  filled() { # the filled part of the bar now: sets fill
    find_window_of_size || return 1
    shot || return 1
    fill=$("$search_checker" progress "$tmp/shot.png" "$found_x" "$found_y" "$module" 2>/dev/null) || return 1
    fill=${fill#fill }
  }
  wait_for 30 filled || fail "cannot read the progress bar"
  first_fill=$fill
  sim_command "download-hold off"
  # A later reading shows more, or the download has ended meanwhile (a busy machine reads the screen seldom):
  # the program closes the bar once all has come, so the bar went on from where it was read.
  grew() { if window_shown "$bar_id"; then filled && [ "$fill" -gt "$first_fill" ]; else fill=end; fi; }
  wait_for 30 grew || fail "the progress bar stays at $first_fill pixels"
  log "the progress bar moved from $first_fill to $fill filled pixels"
}

# The sets of the Download folder below DIR as the set reader reads them (zr_search_check fileset): sets
# set_line and first, last, closed, segments, entries, vid, aud, name of the one set.
read_set() { # DIR
  "$search_checker" fileset "$1" >"$tmp/sets.txt" 2>&1 && grep -q '^sets 1$' "$tmp/sets.txt" || return 1
  set_line=$(grep '^set ' "$tmp/sets.txt")
  read -r _ _ first _ last _ closed _ segments _ entries _ vid _ aud _ <<<"$set_line"
  name=${set_line#* name }
}

# Plays the one downloaded set from the local search's file list and expects its playback: the main window's
# clock shows the set's times (FIRST to LAST, recorder seconds) and runs on.
play_set_from_file_list() { # FIRST LAST
  step="the local search's file list"
  local lsearch_x lsearch_y menu_x menu_y entry_x entry_y
  read -r _ _ lsearch_x lsearch_y <<<"$(grep '^button 363 ' <<<"$layout")"
  want_w=618 want_h=546
  click_until_window $((main_x + lsearch_x)) $((main_y + lsearch_y)) 30 || fail "no local search frame"
  frame_id=$found_id frame_x=$found_x frame_y=$found_y
  read -r menu_x menu_y <<<"$(template_pos 131)"
  read -r entry_x entry_y <<<"$(template_centre 131 454)"
  [ -n "$entry_x" ] || fail "the local search menu's template has no file list entry"
  click_frame $((menu_x + entry_x)) $((menu_y + entry_y))
  list_shows_set() { list_rows 1 && [ "$rows" = 1 ]; }
  wait_for 30 list_shows_set || fail "the file list does not show the one set: $(tr '\n' ' ' <"$tmp/rows.txt")"
  step="Play of the set from the file list"
  click_view 100 10
  pressed=$(now_s)
  click_view "$view_right_button_x" "$view_button_y"
  wait_for 30 frame_gone || fail "the local search stayed open after Play"
  # The main window's clock shows the played time: on the set's day, from its first second to its last.
  step="local playback of the set"
  local day
  day=$(date -u -d "@$1" +%F)
  in_set() { read_clock && [ "$clock_date" = "$day" ] && [ "$clock_time" -ge $(($1 % 86400)) ] && [ "$clock_time" -le $(($2 % 86400)) ]; }
  wait_for 30 in_set "$1" "$2" || fail "the clock shows ${clock_date:-?} ${clock_hms:-?}, not a time of the set ($day)"
  local seen=$clock_time
  later() { in_set "$1" "$2" && [ "$clock_time" -gt "$seen" ]; }
  wait_for 60 later "$1" "$2" || fail "the played time stays at ${clock_hms:-?}"
  log "local playback of the set: the clock runs on at $clock_date $clock_hms"
}

# ---- 1. the program connected to the simulator --------------------------------------------------------------

if [ "$scenario" = print ]; then
  step="starting the print queue"
  print_queue_start || { print_queue_log >&2; fail "no print queue could be started"; }
  log "print queue ZRPDF on $CUPS_SERVER"
fi
start_xvfb
sim_args=(--channels 4 --size 352x240 --fps 5 --threads 2 --time-offset $((recorder_now - $(date -u +%s)))
  --print-catalog --log-requests)
# A download is held by the simulator after 3,000 of its some 12,000 messages (a quarter of the span below, some
# 75 recorded seconds), so that what the test does while it runs (a look at its progress bar, the kill, the
# full disk) comes before it ends however slow the machine; then it goes on (the kill aside), paced so that
# its progress can be watched: the span is some 24 MB, about 8 s.
case "$scenario" in
download | kill | diskfull) sim_args+=(--download-hold 3000 --download-rate 3000000) ;;
refused) sim_args+=(--play-fail 83) ;;
esac
start_simulator "${sim_args[@]}"
step="reading the simulator's catalogue"
wait_for 30 grep -q '^catalog [0-9]* segments' "$tmp/sim.out" || fail "the simulator printed no catalogue"
grep -E '^(segment|catalog) ' "$tmp/sim.out" >"$tmp/catalog.txt"
month_of_catalogue
log "the catalogue: $(grep -c '^segment' "$tmp/catalog.txt") segments, days [$expected_days] of $cal_month"

store="$tmp/home/ZR7400" store_view=$store
if [ "$scenario" = diskfull ]; then
  # The storage root is a small filesystem of its own: a tmpfs in a mount namespace of the program's (a user
  # namespace gives it the right to mount where the test has no root), seen from here through the program's
  # /proc root. Where no namespace can be made, the program's file size limit stands in for the full disk.
  mkdir -p "$store"
  if unshare -rm --propagation private true 2>/dev/null; then
    # Room for the download and the program's reserve of 100 MB when it starts; the test fills it later.
    program_wrapper=(unshare -rm --propagation private sh -c 'mount -t tmpfs -o size=140m zr-e2e "$0" && exec "$@"' "$store")
    disk_kind=tmpfs
  else
    program_wrapper=(bash -c 'ulimit -f 6144 && trap "" XFSZ && exec "$@"' zr-e2e)
    disk_kind="file size limit"
  fi
fi
start_program
[ "$scenario" = diskfull ] && [ "$disk_kind" = tmpfs ] && store_view="/proc/$prog_pid/root$store"
[ "$scenario" = diskfull ] && log "the storage root on a $disk_kind"
wait_main_window
layout=$("$mainwin_checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
connect_through_dialog "$tmp/connect-typed.png"
step="live view"
wait_for 120 live_view || fail "no live view of channels 1-4: [$cells_channels], times [$cells_times]"
log "live view of channels 1-4"
open_search_frame

# The day the tests open: the catalogue's last full day (the one before the recorder's today).
test_day=$(( (recorder_now - cal_first) / 86400 ))

# ---- 2. the scenario ----------------------------------------------------------------------------------------

case "$scenario" in
search)
  open_calendar 0
  keep_shot search-calendar.png
  open_day "$test_day"
  keep_shot search-day.png

  step="choosing 08:30:00 on the bars and Play"
  from=$((8 * 3600 + 30 * 60))
  click_view "$(bar_x $from)" "$bar_y"
  pressed=$(now_s)
  click_view "$view_right_button_x" "$view_button_y"
  wait_for 30 frame_gone || fail "the search frame stayed open after Play"
  start=$(payload_word "$(last_payload PLAY_ON_REQ)" 16)
  [ "$start" = $((day_start + from)) ] || fail "PLAY_ON_REQ asked for second $start, not $((day_start + from))"
  expect_playback "remote playback from 08:30:00" "$from" "$pressed" "1 2 3 4"
  sub_toolbar_over_the_video

  step="Stop"
  read -r _ _ stop_x stop_y <<<"$(grep '^button 345 ' <<<"$layout")"
  click_at $((main_x + stop_x)) $((main_y + stop_y))
  wait_for 30 grep -q '^request RPLAY_STOP ' "$tmp/sim.out" || fail "Stop sent no RPLAY_STOP"
  # Stop leaves the video window empty: no cell shows a picture.
  no_pictures() {
    read_cells && awk '{ for (i = 1; i <= NF; ++i) if ($i != -1) exit 1 }' <<<"$cells_channels $cells_times"
  }
  wait_for 30 no_pictures || fail "pictures stay after Stop: cells [$cells_channels], times [$cells_times]"
  log "Stop ended the playback: the video window shows $cells_count empty cells"
  step="Live after Stop"
  read -r _ _ live_x live_y <<<"$(grep '^button 369 ' <<<"$layout")"
  click_at $((main_x + live_x)) $((main_y + live_y))
  wait_for 120 live_view || fail "no live view after Live: cells [$cells_channels], times [$cells_times]"
  log "Live brings live view of channels 1-4 back"
  ;;

download)
  start_download "e2e span"
  bar_gone() { ! window_shown "$bar_id"; }
  wait_for 90 bar_gone || fail "the progress bar stayed after 90 s"

  step="the file set on disk"
  download_dir=$(find "$tmp" -type d -name Download 2>/dev/null | head -n 1)
  [ -n "$download_dir" ] || fail "no Download folder below the program's home"
  set_closed() { read_set "$download_dir" && [ "$closed" = 1 ]; }
  wait_for 30 set_closed || { cat "$tmp/sets.txt" >&2; fail "the Download folder holds no single closed set"; }
  log "set $name: first $first last $last, $segments segments, $entries entries, .vid $vid bytes, .aud $aud bytes"
  [ "$first" -ge $((day_start + from)) ] && [ "$last" -le $((day_start + to)) ] && [ "$last" -gt "$first" ] ||
    fail "the set covers $first to $last, not within the span $((day_start + from)) to $((day_start + to))"
  [ "$entries" -gt 0 ] && [ "$segments" -gt 0 ] || fail "the set holds no segment or no frame"
  for ext in idx vid aud; do
    [ -s "$download_dir/$name.$ext" ] || fail "$download_dir/$name.$ext is missing or empty"
  done
  [[ "$name" == *"e2e span"* ]] || fail "the set is named \"$name\", not after the typed name"
  ;;

kill)
  # The bar stands still once the stream holds: whether it moved is the download scenario's to judge.
  start_download "e2e kill" true
  download_dir="$tmp/home/ZR7400/Download"
  # The set on the disk while the download runs (the program holds its files, which no other program may
  # open meanwhile): its summary's mark (0xCAFECAFE at 80) counts a segment, and index entries follow the slots.
  step="the set on the disk during the download"
  idx="$download_dir/e2e kill.idx"
  idx_entries() { echo $((($(stat -c %s "$idx" 2>/dev/null || echo 0) - 262336) / 8)); }
  synced() {
    [ -f "$idx" ] && [ "$(od -An -tx4 -j 80 -N 4 "$idx" | tr -d ' ')" = cafecafe ] && [ "$(idx_entries)" -ge 5 ]
  }
  wait_for 60 synced || fail "the index on the disk counts no segment during the download ($(idx_entries) entries)"
  synced_entries=$(idx_entries)
  log "during the download: the index counts a segment and holds $synced_entries entries"
  step="killing the program"
  window_shown "$bar_id" || fail "the download ended before the kill (its progress bar has gone)"
  kill -KILL "$prog_pid" 2>/dev/null
  wait "$prog_pid" 2>/dev/null
  prog_pid=""
  read_set "$download_dir" || { cat "$tmp/sets.txt" >&2; fail "the killed download's set does not read back"; }
  log "after the kill: $set_line"
  [ "$closed" = 0 ] && [ "$entries" -ge "$synced_entries" ] && [ "$last" -gt "$first" ] &&
    [ "$first" -ge $((day_start + from)) ] && [ "$last" -le $((day_start + to)) ] ||
    fail "the killed download's set holds less than its index held before the kill: $set_line"

  step="the program started again"
  start_program
  wait_main_window
  find_connect_dialog
  read -r cancel_x cancel_y <<<"$(template_centre 105 2)"
  click_at $((dlg_x + cancel_x)) $((dlg_y + cancel_y))
  connect_gone() { ! window_shown "$dlg_id"; }
  wait_for 20 connect_gone || fail "the connect dialog stayed after Cancel"
  play_set_from_file_list "$first" "$last"
  ;;

diskfull)
  # The download fitted when it began (its size and the program's 100 MB reserve); while the simulator holds it
  # the disk fills up to 1 MB, and then it goes on.
  fill_disk() {
    [ "$disk_kind" = tmpfs ] || return 0
    step="filling the disk"
    free_bytes() { stat -f -c '%a %S' "$store_view" | awk '{ printf "%d\n", $1 * $2 }'; }
    # The download writes meanwhile, so the space read a moment ago may be gone when the filler asks for it
    # (a tmpfs gives all or nothing): each try asks for what is free now, less 1 MB, until one fits.
    local tries=0
    while avail=$(free_bytes); [ "$avail" -gt $((2 * 1024 * 1024)) ]; do
      fallocate -l $((avail - 1024 * 1024)) "$store_view/filler$tries" 2>/dev/null && break
      rm -f "$store_view/filler$tries"
      tries=$((tries + 1))
      [ "$tries" -lt 100 ] || fail "cannot fill the tmpfs ($avail bytes free)"
    done
    log "the disk filled up to $(free_bytes) bytes free"
  }
  fill_disk_and_go_on() {
    fill_disk
    sim_command "download-hold off"
  }
  start_download "e2e full" fill_disk_and_go_on
  step="the disk fills"
  # The download stops at once: the disk-full notice, the bar gone, the recorder told.
  want_w=408 want_h=136
  wait_for 60 find_window_of_size || fail "no notice when the disk filled"
  notice_id=$found_id notice_x=$found_x notice_y=$found_y
  bar_gone() { ! window_shown "$bar_id"; }
  wait_for 20 bar_gone || fail "the progress bar stayed after the disk filled"
  wait_for 20 grep -q '^request TRANS_OFF_REQ ' "$tmp/sim.out" || fail "the recorder was not told to stop"
  keep_shot search-diskfull.png
  log "the disk-full notice, no bar, TRANS_OFF_REQ sent"
  download_dir="$store_view/Download"
  read_set "$download_dir" || { cat "$tmp/sets.txt" >&2; fail "the cut download's set does not read back"; }
  log "the set on the full disk: $set_line"
  [ "$entries" -gt 0 ] && [ "$segments" -ge 1 ] && [ "$first" -ge $((day_start + from)) ] &&
    [ "$last" -lt $((day_start + to)) ] || fail "the cut download's set is not the part that came: $set_line"
  step="the notice's OK"
  close_notice "$notice_id" "$notice_x" "$notice_y"
  play_set_from_file_list "$first" "$last"
  ;;

log)
  step="the Log menu"
  click_frame "$(frame_button_x 2)" "$frame_button_y"
  list_rows() { # the text lines of the view's list above its horizontal bar, at least MIN
    park_pointer
    shot || return 1
    "$search_checker" rows "$tmp/shot.png" $((frame_x + 199)) $((frame_y + 85)) 399 373 >"$tmp/rows.txt" || return 1
    rows=$(awk '$1 == "rows" { print $2 }' "$tmp/rows.txt")
    [ "$rows" -ge "$1" ]
  }
  # The log of three days holds some 40 entries: the list is full.
  wait_for 30 list_rows 21 || fail "the log list shows ${rows:-no} rows"
  keep_shot search-log.png
  log "the log list shows $rows rows"

  step="Details of the newest setup change (an alarm recording's presets)"
  open_newest_setup_details
  # The value column (200 pixels from x 300 of the list) ends beyond the list's right edge; the thumb of the
  # list's horizontal bar, dragged to the right, brings it whole into view: its two edges 200 pixels apart.
  value_column_whole() {
    park_pointer
    shot || return 1
    "$search_checker" columns "$tmp/shot.png" $((frame_x + 199)) $((frame_y + 85)) 399 373 >"$tmp/columns.txt" ||
      return 1
    local -a xs
    read -r -a xs <<<"$(sed 's/^columns//' "$tmp/columns.txt")"
    local a b
    for a in "${xs[@]}"; do
      for b in "${xs[@]}"; do
        [ $((b - a)) -ge 199 ] && [ $((b - a)) -le 201 ] && return 0
      done
    done
    return 1
  }
  bar_y=$((frame_y + 85 + 389 - 8))
  xdotool mousemove --sync $((frame_x + 199 + 80)) "$bar_y" mousedown 1
  xdotool mousemove --sync $((frame_x + 199 + 120)) "$bar_y" mousemove --sync $((frame_x + 199 + 168)) "$bar_y" mouseup 1
  wait_for 10 value_column_whole ||
    fail "the value column is not whole in view after the bar's thumb was dragged: grid lines at [$(cat "$tmp/columns.txt")]"
  keep_shot search-log-details.png
  log "Details shows the entry, an empty row and $((rows - 1)) value rows, their column whole in view"

  step="Back, and Play of the event log's newest entry"
  click_view "$view_right_button_x" "$view_button_y"
  wait_for 30 list_rows 21 || fail "Back did not bring the operation log back"
  click_at $((frame_x + menu_entry_x)) $((frame_y + $(menu_entry_y 5)))
  # The newest event of the recordings (kinds 1, 2 or 4): its start and the channels of its kind.
  read -r event_start event_mask <<<"$(grep '^segment ' "$tmp/catalog.txt" | while read -r _ s _ ch k kc; do
    if (((16#$k & 0x16) != 0)); then
      m=$((16#$kc & 16#$ch))
      echo "$s $((m != 0 ? m : 16#$ch))"
    fi
  done | tail -n 1)"
  [ -n "$event_start" ] || fail "the catalogue holds no event"
  event_channels=$(for c in 1 2 3 4; do (((event_mask >> (c - 1)) & 1)) && printf '%s ' "$c"; done)
  wait_for 30 list_rows 1 || fail "the event log shows no rows"
  click_view 100 10
  pressed=$(now_s)
  click_view "$view_right_button_x" "$view_button_y"
  wait_for 30 frame_gone || fail "the search frame stayed open after Play"
  payload=$(last_payload PLAY_ON_REQ)
  [ "$(payload_word "$payload" 16)" = "$event_start" ] && [ "$(payload_word "$payload" 0)" = "$event_mask" ] ||
    fail "PLAY_ON_REQ asked for second $(payload_word "$payload" 16) on channels $(payload_word "$payload" 0), not the newest event's $event_start on $event_mask"
  expect_playback "remote playback of the event" $((event_start % 86400)) "$pressed" "${event_channels% }"
  ;;
print)
  # Print on a list makes job N of the queue: its PDF holds the document DOC, the title text ID, every page's
  # footer, and each of the given texts (blanks left out: pdftotext guesses them).
  expect_job() { # N DOC TITLE-ID TEXT...
    local n=$1 doc=$2 id=$3 title pages p
    shift 3
    step="the print job $n ($doc)"
    print_queue_job "$n" || { print_queue_log | grep -v '^D' | tail -n 30 >&2; fail "job $n did not complete on the queue"; }
    cp "$job_pdf" "$out_dir/search-print-$n.pdf"
    title=$("$search_checker" string "$id" "$module") || fail "no text $id in the module"
    pdfinfo "$job_pdf" >"$tmp/info.txt" 2>&1 || fail "the job's file $job_pdf is no PDF: $(cat "$tmp/info.txt")"
    pages=$(awk '$1 == "Pages:" { print $2 }' "$tmp/info.txt")
    pdftotext -layout "$job_pdf" - 2>/dev/null | tr -d ' ' >"$tmp/job.txt"
    grep -q "^Title:.*$doc" "$tmp/info.txt" || fail "job $n is not the document \"$doc\": $(grep '^Title:' "$tmp/info.txt")"
    grep -qF -- "${title// /}" "$tmp/job.txt" || fail "job $n lacks the title \"$title\""
    [ "${pages:-0}" -ge 1 ] || fail "job $n has no page"
    for p in $(seq "$pages"); do
      grep -qF -- "-$p/$pages-" "$tmp/job.txt" || fail "job $n lacks the footer - $p / $pages - of page $p"
    done
    for t in "$@"; do
      grep -qF -- "${t// /}" "$tmp/job.txt" || fail "job $n lacks \"$t\": $(head -c 600 "$tmp/job.txt")"
    done
    log "job $n: \"$doc\", $pages page(s), title \"$title\", footers and rows read back"
  }

  step="the Log menu"
  click_frame "$(frame_button_x 2)" "$frame_button_y"
  wait_for 30 list_rows 22 || fail "the log list shows ${rows:-no} rows"
  step="Print on the list of all entries"
  click_view "$view_left_button_x" "$view_button_y"
  expect_job 1 "Remote Log All" 5520 00001 00002 00033
  # The other lists of the menu, in its order: each shows its entries of the recorder's log, then prints them.
  job=1
  for entry in "1 Remote Log Power 5524 00001" "2 Remote Log Record 5525 00002" \
    "3 Remote Log Operation 5523 00005" "4 Remote Log Client 5521 00031" "5 Remote Log Event 5522 00003" \
    "6 Remote Log Archive 5526"; do
    read -r i w1 w2 w3 id first <<<"$entry"
    step="the list of entry $i of the Log menu"
    click_at $((frame_x + menu_entry_x)) $((frame_y + $(menu_entry_y "$i")))
    wait_for 30 list_rows 1 || fail "the list of entry $i shows no rows"
    job=$((job + 1))
    click_view "$view_left_button_x" "$view_button_y"
    expect_job "$job" "$w1 $w2 $w3" "$id" ${first:+"$first"}
  done

  step="closing the search frame"
  click_frame 593 25
  wait_for 30 frame_gone || fail "the search frame stayed open after its close mark"
  step="the local search's Log tab"
  read -r _ _ lsearch_x lsearch_y <<<"$(grep '^button 363 ' <<<"$layout")"
  want_w=618 want_h=546
  click_until_window $((main_x + lsearch_x)) $((main_y + lsearch_y)) 30 || fail "no local search frame"
  frame_id=$found_id frame_x=$found_x frame_y=$found_y
  click_frame 128 33
  wait_for 30 list_rows 2 || fail "the local log lists ${rows:-no} rows"
  click_view "$view_left_button_x" "$view_button_y"
  # The client's own log of this run: its start and the log-in as the simulator's user from its address.
  expect_job $((job + 1)) "Local Log" 5527 0001 0002 "$user" "$host"
  ;;

refused)
  open_calendar 0
  open_day "$test_day"
  step="choosing 08:30:00 on the bars and Play"
  from=$((8 * 3600 + 30 * 60))
  live_requests=$(request_count LIVE_REQ)
  click_view "$(bar_x $from)" "$bar_y"
  click_view "$view_right_button_x" "$view_button_y"
  wait_for 30 grep -q '^request PLAY_ON_REQ ' "$tmp/sim.out" || fail "Play sent no PLAY_ON_REQ"

  # The frame closes right after the request: when the refusal's notice shows, the frame is gone.
  step="the notice of the refused playback"
  want_w=408 want_h=136
  wait_for 30 find_window_of_size || fail "no notice (408x136) after the recorder refused the playback"
  notice_id=$found_id notice_x=$found_x notice_y=$found_y
  shot && keep_shot "search-refused$wm_variant.png"
  log "the recorder refused the playback: a notice at ($notice_x, $notice_y)"
  frame_gone || fail "the search frame was still open under the notice of the refused playback"
  close_notice "$notice_id" "$notice_x" "$notice_y"

  step="live view after the refusal"
  asked_again() { [ "$(request_count LIVE_REQ)" -gt "$live_requests" ]; }
  wait_for 30 asked_again || fail "live view was not asked for again after the refusal"
  wait_for 120 live_view || fail "no live view after the refusal: cells [$cells_channels], times [$cells_times]"
  # The pictures run: each part of the video window changes from one screenshot to a later one.
  cp "$tmp/shot.png" "$tmp/first.png"
  pictures_move() {
    grab "$tmp/later.png" &&
      "$checker" moving "$tmp/first.png" "$tmp/later.png" "$main_x" "$main_y" "$main_w" "$main_h" >"$tmp/moving.txt" 2>&1
  }
  wait_for 30 pictures_move || fail "the live pictures stand still after the refusal: $(cat "$tmp/moving.txt")"
  log "live view of channels 1-4 runs again: $(cat "$tmp/moving.txt")"
  ;;
esac

log "passed"
exit 0
