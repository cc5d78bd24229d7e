#!/usr/bin/env bash
# The main window end to end under Xvfb against the recorder simulator, with real input events. One scenario
# per run:
#
#   splits      the nine split buttons each give their layout (cells counted on the screen, each cell's channel
#               read from its pixels); the 4-split asks the recorder for its four channels only and decodes
#               nothing else; a channel button shows its channel alone; a double click shows one channel
#               alone and the next brings the split back.
#   fullscreen  the live clock shows the recorder's time; Full puts the video on the whole screen with the
#               split bar over it; Escape brings it back into the main window, and FirmUp's notice shows and
#               closes; again with the bar's single view, pressed after the pointer has rested on the bar
#               longer than the bar's 4 s, and digital zoom (the picture shows inside the zoom frame, and its
#               red border while it holds the keyboard; the wheel in the frame magnifies the full screen more
#               and a drag from its middle moves the zoomed part) and Esc, after which the notice shows too and
#               the split buttons work. Under a window manager (ZR_E2E_WINDOW_MANAGER) first its resize, move
#               and maximise of the main window, each laid out at once, and Escape in the dragged zoom frame in
#               place of the bar's Esc.
#   layout      S-Save's name prompt shows its skin and OK button and stores the 4-split's second page; SysOff's
#               password prompt shows its skin with OK and Cancel; Load shows a saved picture in a viewer
#               centred on the screen; after a restart of the program live view starts in the saved layout.
#
#   mainwin_test.sh SCENARIO PROGRAM SIMULATOR MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR
#
# Every wait polls with a generous time-out, so a slow or busy machine only makes the test take longer. On
# failure it names the step, keeps a screenshot and the logs in OUT_DIR (mainwin-SCENARIO-failure*), exits 1.
# The shared steps (processes, windows, input, the connect dialog) are those of program/harness.sh.
set -uo pipefail

[ $# -eq 7 ] || {
  echo "usage: mainwin_test.sh SCENARIO PROGRAM SIMULATOR MAINWIN_CHECKER PROGRAM_CHECKER GRABBER OUT_DIR" >&2
  exit 2
}
scenario=$1 program=$2 simulator=$3 mainwin_checker=$4 checker=$5 grabber=$6 out_dir=$7
case "$scenario" in splits | fullscreen | layout) ;; *) echo "unknown scenario $scenario" >&2; exit 2 ;; esac
for f in "$program" "$simulator" "$mainwin_checker" "$checker" "$grabber"; do
  [ -x "$f" ] || { echo "mainwin_test: $f is not an executable" >&2; exit 2; }
done
program=$(realpath "$program") simulator=$(realpath "$simulator") mainwin_checker=$(realpath "$mainwin_checker")
checker=$(realpath "$checker") grabber=$(realpath "$grabber")
module="$(dirname "$program")/MrecRes.res"
[ -f "$module" ] || { echo "mainwin_test: no resource module beside $program" >&2; exit 2; }
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
failure_prefix="$out_dir/mainwin-$scenario${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}-failure"
rm -f "$failure_prefix".png "$failure_prefix"-*.log

harness_name="mainwin-${scenario}${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}_test"
# shellcheck source=../program/harness.sh
source "$(dirname "$(realpath "$0")")/../program/harness.sh"
harness_init
# The recorder's clock runs 5 h 17 min 40 s ahead of the PC's, so its time cannot be mistaken for the PC's.
time_offset=19060

# ---- the main window ---------------------------------------------------------------------------------------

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
  "$mainwin_checker" cells "$tmp/shot.png" "$l" "$t" "$r" "$b" >"$tmp/cells.txt" 2>&1 || return 1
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
  wait_for 120 shows_cells "$@" ||
    fail "expected $1 cells showing channels [$2], the screen shows $cells_count: [${cells_channels:-}]"
  log "$what: $1 cells, channels $2"
}

channels_up_to() { seq -s ' ' 1 "$1"; }

# Whether the toolkit's entry dialog at (found_x, found_y) shows its skin: the top of its background and a
# button strip at each x given (y 52, 100 x 27). Sets entry_skin to what was measured.
entry_skinned() { # "X1 X2 ..."
  local x share
  grab "$tmp/entry.png" || return 1
  skin_share() { # X Y W H BITMAP
    "$mainwin_checker" skin "$tmp/entry.png" "$1" "$2" "$3" "$4" "$module" "$5" | awk '$1 == "skin" { print $2 }'
  }
  share=$(skin_share "$found_x" "$found_y" 356 15 2013)
  entry_skin="background ${share:-?}%"
  [ "${share:-0}" -ge 80 ] || return 1
  for x in $1; do
    share=$(skin_share $((found_x + x)) $((found_y + 52)) 100 27 2009)
    entry_skin="$entry_skin, button at $x ${share:-?}%"
    [ "${share:-0}" -ge 70 ] || return 1
  done
}

# ---- 1. Xvfb, the simulator, the program connected ---------------------------------------------------------

# Starts the program with the test's home and waits for its main window. Sets prog_pid, main_*, layout.
start_program_window() {
  start_program
  wait_main_window
  layout=$("$mainwin_checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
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

start_xvfb
# Five pictures a second: the steps read which channel each cell shows and where windows lie, not how fast
# the pictures run (the program test keeps the full rate), and the sanitized decoders of sixteen channels at 30
# would take a core from this test and the tests beside it.
start_simulator --channels 16 --size 352x240 --fps 5 --loop 1 --threads 2 --log-requests --time-offset "$time_offset"
start_program_window
connect_through_dialog ""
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
  if under_wm; then
    # The window manager sizes, moves and maximises the main window; each time the window lays itself out at
    # once: its video area shows the 16 channels where its layout for the new size puts them, and its right
    # column's buttons work where that layout puts them.
    step="the window manager's resize of the main window"
    wm_resize "$main_id" 1100 700
    resized() { find_main_window && [ "$main_w" = 1100 ] && [ "$main_h" = 712 ]; }
    wait_for 20 resized ||
      fail "after the window manager's resize to 1100 x 700 the main window is ${main_w}x${main_h}, not 1100 x 712 (held at its least height)"
    layout=$("$mainwin_checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
    expect_cells "the 16 channels in the resized window" 16 "$(channels_up_to 16)"
    click_button 321
    expect_cells "the 4-split from the resized window's right column" 4 "1 2 3 4"
    click_button 328
    expect_cells "the 16-split again" 16 "$(channels_up_to 16)"
    step="the window manager's move of the main window"
    wm_move "$main_id" 100 40
    moved() { find_main_window && [ "$main_x" = 100 ] && [ "$main_y" = 40 ]; }
    wait_for 20 moved || fail "after the window manager's move to (100, 40) the main window lies at ($main_x, $main_y)"
    expect_cells "the 16 channels in the moved window" 16 "$(channels_up_to 16)"
    step="the window manager's maximise of the main window"
    wm_maximise "$main_id"
    maximised() { find_main_window && [ "$main_w" = 1280 ] && [ "$main_h" = 800 ]; }
    wait_for 20 maximised || fail "after the window manager's maximise the main window is ${main_w}x${main_h}"
    layout=$("$mainwin_checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
    expect_cells "the 16 channels in the maximised window" 16 "$(channels_up_to 16)"
  fi

  step="reading the live clock"
  # The clock is judged against the recorder's time while the screen was taken (the reading of the picture
  # may take long on a busy machine), give or take 5 s.
  clock_near() {
    local before after hh mm ss
    before=$(($(date -u +%s) + time_offset))
    grab "$tmp/clock.png" || return 1
    after=$(($(date -u +%s) + time_offset))
    shown=$("$mainwin_checker" clock "$tmp/clock.png" "$main_x" "$main_y" "$main_w" "$main_h" "$module" 2>"$tmp/clock.err") ||
      return 1
    read -r _ shown_time shown_date <<<"$shown"
    IFS=: read -r hh mm ss <<<"$shown_time"
    # The shown time less the time before the screen was taken, within half a day either way.
    diff=$(( ((10#$hh * 3600 + 10#$mm * 60 + 10#$ss) - before % 86400 + 86400 + 43200) % 86400 - 43200 ))
    [ "$diff" -ge -5 ] && [ "$diff" -le $((after - before + 5)) ] || return 1
    [ "$shown_date" = "$(date -u -d "@$((before + diff))" +%Y-%m-%d)" ]
  }
  wait_for 30 clock_near ||
    fail "the live clock shows [${shown:-nothing}], ${diff:-?} s off the recorder's time while the screen was taken"
  log "the live clock shows the recorder's time: $shown"

  # FirmUp finds no firmware file and says so in a notice box; its button closes it.
  firmup_notice() {
    step="FirmUp $1"
    click_button 374
    want_w=408 want_h=136
    wait_for 20 find_window_of_size || fail "no notice (408x136) after FirmUp"
    close_notice
    log "FirmUp $1: its notice showed and closed"
  }
  # The bar lies over the full-screen video, where the pointer brings it back (its Esc button on the
  # screen). With no window manager, the program stacks its windows itself.
  bar_on_screen() {
    grab "$tmp/bar.png" || return 1
    bar_skin=$("$mainwin_checker" skin "$tmp/bar.png" $((440 + 357)) $((756 + 4)) 38 36 "$module" 1540 |
      awk '$1 == "skin" { print $2 }')
    [ "${bar_skin:-0}" -ge 70 ]
  }
  # The bar shows where the pointer moves over its place at the bottom centre, and stays as long as the pointer
  # rests on it: the pointer is brought onto its left cap (no button there) and moved there until the bar shows,
  # whenever it hid before (it hides 4 s after the pointer has left it, however late the test looks).
  split_bar_shows() {
    want_w=399 want_h=44 found_x="" found_y=""
    find_window_of_size && [ "$found_x" = 440 ] && [ "$found_y" = 756 ] && bar_on_screen && return 0
    pointer_to 441 797
    pointer_to 442 790
    return 1
  }
  bring_split_bar() {
    wait_for 60 split_bar_shows ||
      fail "no split bar at (440, 756) under the pointer resting on its place (a bar at (${found_x:-?}, ${found_y:-?}); its Esc button shows ${bar_skin:-?}% of its picture)"
  }
  enter_full_screen() {
    step="full screen"
    click_button 329
    want_w=1280 want_h=800
    wait_for 20 find_window_of_size || fail "no full-screen video window"
    video_id=$found_id
    step="the split bar on the screen"
    bring_split_bar
  }
  full_gone() { want_w=1280 want_h=800; ! find_window_of_size; }
  # Presses the split bar's button at X (from the bar's left) and waits for CHECK. The bar is brought first and
  # the pointer stays on it, where the bar stays: the one press finds it.
  press_bar_button() { # X CHECK...
    local x=$1
    shift
    bring_split_bar
    click_at $((440 + x)) $((756 + 22))
    wait_for 30 "$@"
  }

  enter_full_screen
  # The bar stays while the pointer is on it: away from it, the bar leaves the cells below it 4 s later.
  pointer_to 640 300
  expect_cells "the 16 channels on the whole screen" 16 "$(channels_up_to 16)" 0 0 1280 800
  step="Escape"
  # The full-screen window takes the keyboard by itself.
  video_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$video_id" ]; }
  wait_for 10 video_has_focus || fail "the keyboard stays on window $(xdotool getwindowfocus), not the full-screen $video_id"
  xdotool key Escape
  wait_for 20 full_gone || fail "the full-screen window stayed after Escape"
  expect_cells "the video back in the main window" 16 "$(channels_up_to 16)"
  firmup_notice "after full screen"

  # Again, with the split bar's single view, digital zoom and Esc.
  enter_full_screen
  # The pointer rests on the bar's single-view button longer than the bar stays after it shows: the bar stays
  # under it, and the one press there finds it.
  step="the pointer resting on the split bar"
  pointer_to $((440 + 59)) $((756 + 22))
  sleep 5
  bar_on_screen || fail "the split bar hid under the pointer resting on it for 5 s (its Esc button shows ${bar_skin:-?}% of its picture)"
  step="the split bar's single view and digital zoom"
  xdotool click 1
  expect_cells "the single view from the split bar, pressed after the pointer rested on it" 1 "1" 0 0 1280 800
  zoom_shown() { want_w=320 want_h=200; find_window_of_size; }
  press_bar_button 23 zoom_shown || fail "no zoom overview (320x200) after the split bar's Zoom"
  # The zoom frame lies over the middle of the overview. No compositor runs, so its translucency cannot show:
  # the overview's picture (channel 1, red) shows inside its border all the same.
  step="the picture inside the zoom frame"
  zoom_x=$found_x zoom_y=$found_y
  # The zoom frame (184 x 111 at first) shows its red border while it holds the keyboard, in the ring that
  # stays on the screen where no compositor runs.
  frame_ring_red() { # W H
    want_w=$1 want_h=$2 ring="?"
    find_window_of_size && has_keyboard "$found_id" || return 1
    grab "$tmp/ring.png" || return 1
    ring=$("$mainwin_checker" ring "$tmp/ring.png" "$found_x" "$found_y" "$1" "$2" | awk '{ print $2 }')
    [ "${ring:-0}" -ge 90 ]
  }
  frame_shows_picture() {
    grab "$tmp/zoom.png" || return 1
    reds=$("$mainwin_checker" reds "$tmp/zoom.png" $((zoom_x + 140)) $((zoom_y + 90)) 40 20 | awk '{ print $2 }')
    [ "${reds:-0}" -ge 40 ]
  }
  wait_for 60 frame_shows_picture || fail "the zoom frame hides the overview's picture (${reds:-?} red pixels of 800 at its middle)"
  step="the zoom frame's red border after Zoom"
  wait_for 20 frame_ring_red 184 111 ||
    fail "the zoom frame shows no red border after Zoom (${ring:-?}% of its ring red; the keyboard on $(xdotool getwindowfocus), the frame $found_id)"
  log "the zoom frame holds the keyboard and shows its red border"
  # The frame's body takes the pointer although the overview shows there: the wheel in it makes the frame
  # smaller (the full screen magnifies more), a drag from its middle moves it (the full screen shows another
  # part). The top edge of the picture's grey code margin, low on the full screen at the left, shows both: it
  # goes down as the magnification grows and up as the frame goes down over the picture.
  step="the zoomed picture before the wheel"
  margin_top() {
    grab "$tmp/zoomed.png" || return 1
    margin=$("$mainwin_checker" greytop "$tmp/zoomed.png" 100 300 60 500 | awk '{ print $2 }')
    [ "${margin:--1}" -ge 0 ]
  }
  wait_for 60 margin_top || fail "the zoomed picture shows no code margin at the screen's left"
  margin_before=$margin
  step="the wheel in the middle of the zoom frame"
  frame_x=$((zoom_x + 160)) frame_y=$((zoom_y + 100))
  pointer_to "$frame_x" "$frame_y"
  xdotool click 4
  magnified() { margin_top && [ "$margin" -ge $((margin_before + 15)) ]; }
  wait_for 60 magnified || fail "the wheel in the zoom frame left the zoomed picture as it was (its code margin at row ${margin:-?}, before $margin_before)"
  log "the wheel in the zoom frame magnified the picture: its code margin from row $margin_before to $margin"
  margin_before=$margin
  # A drag of the frame from its middle (157 x 94 now), 30 pixels to the left and 20 down; the frame has the
  # keyboard then.
  step="a drag of the zoom frame from its middle"
  xdotool mousedown 1
  pointer_to $((frame_x - 15)) $((frame_y + 10))
  pointer_to $((frame_x - 30)) $((frame_y + 20))
  xdotool mouseup 1
  moved_down() { margin_top && [ "$margin" -le $((margin_before - 60)) ]; }
  wait_for 60 moved_down || fail "the drag of the zoom frame left the zoomed part where it was (its code margin at row ${margin:-?}, before $margin_before)"
  log "the drag of the zoom frame moved the zoomed part: its code margin from row $margin_before to $margin"
  step="the zoom frame's red border after the drag"
  wait_for 20 frame_ring_red 157 94 ||
    fail "the zoom frame shows no red border after the drag (${ring:-?}% of its ring red; the keyboard on $(xdotool getwindowfocus), the frame $found_id)"
  log "the zoom frame holds the keyboard after the drag and shows its red border"
  if under_wm; then
    # The drag gave the frame the keyboard; Escape in it ends full screen, as in the full-screen video.
    step="Escape in the zoom frame"
    zoom_frame_has_keyboard() { want_w=157 want_h=94; find_window_of_size && has_keyboard "$found_id"; }
    wait_for 20 zoom_frame_has_keyboard || fail "the zoom frame did not take the keyboard with the drag"
    xdotool key Escape
    wait_for 20 full_gone || fail "the full-screen window stayed after Escape in the zoom frame"
  else
    step="the split bar's Esc"
    press_bar_button 376 full_gone || fail "the full-screen window stayed after the split bar's Esc"
  fi
  expect_cells "the single view back in the main window" 1 "1"
  firmup_notice "after the split bar and the digital zoom"
  click_button 328
  expect_cells "the 16-split after the notices" 16 "$(channels_up_to 16)"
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
  # The prompt wears its skin: its background and its one OK button at the right.
  wait_for 10 entry_skinned "244" || fail "the name prompt shows no skin or no OK button (skin: $entry_skin)"
  wait_keyboard "$found_id" "the name prompt"
  xdotool type --delay 30 -- "e2e layout"
  xdotool key Return
  prompt_gone() { ! find_window_of_size; }
  wait_for 20 prompt_gone || fail "the name prompt stayed"
  layouts=$(find "$tmp/home" -name ScreenePosInfo.log | head -n 1)
  [ -n "$layouts" ] || fail "no ScreenePosInfo.log below the home folder"
  grep -q "e2e layout" "$layouts" || fail "the layout file holds no layout named \"e2e layout\""
  log "the layout is saved in $layouts"

  step="SysOff"
  # The folded top bar shows SysOff; its password prompt wears the same skin with OK and Cancel, and Cancel
  # closes it.
  click_button 1070
  # SysOff shows in place of the first set once TogDown has been taken.
  wait_button_enabled 1072
  click_button 1072
  want_w=356 want_h=86
  wait_for 20 find_window_of_size || fail "no password prompt after SysOff"
  wait_for 10 entry_skinned "138 244" || fail "the password prompt shows no skin or no OK and Cancel (skin: $entry_skin)"
  click_at $((found_x + 294)) $((found_y + 65))
  wait_for 20 prompt_gone || fail "Cancel left the password prompt open"
  wait_button_enabled 1071
  click_button 1071
  log "the name and password prompts show their skin and buttons"

  # A saved picture opened with Load: the viewer (the picture's size and 44 x 76 more) stands where its
  # template put it (200 x 120, centred on the main window), moved only as far as it takes to lie wholly on the
  # screen; Escape closes it.
  step="Load of a saved picture"
  saved=$(find "$tmp/home" -type d -name Saved | head -n 1)
  [ -n "$saved" ] || fail "no Saved folder below the home folder"
  "$mainwin_checker" bmp "$saved/e2e picture.bmp" 704 480 || fail "cannot write a picture into $saved"
  click_button 373
  file_dialog_open() {
    file_dialog_id=$(list_windows | awk -v m="$main_id" '$1 != m && $4 >= 600 && $5 >= 400 { print $1; exit }')
    [ -n "$file_dialog_id" ]
  }
  wait_for 20 file_dialog_open || fail "no file dialog after Load"
  wait_keyboard "$file_dialog_id" "the file dialog"
  xdotool type --delay 30 -- "e2e picture.bmp"
  xdotool key Return
  want_w=748 want_h=556
  wait_for 20 find_window_of_size || fail "no picture viewer (748x556) after choosing the picture"
  find_main_window || fail "no main window"
  onto_screen() { # POS SIZE SCREEN: the least move that brings POS..POS+SIZE onto 0..SCREEN
    local p=$1
    [ $((p + $2)) -gt "$3" ] && p=$(($3 - $2))
    [ "$p" -lt 0 ] && p=0
    echo "$p"
  }
  want_x=$(onto_screen "$(onto_screen $((main_x + main_w / 2 - 100)) 200 1280)" 748 1280)
  want_y=$(onto_screen "$(onto_screen $((main_y + main_h / 2 - 60)) 120 800)" 556 800)
  [ "$found_x" = "$want_x" ] && [ "$found_y" = "$want_y" ] ||
    fail "the picture viewer lies at ($found_x, $found_y), not at ($want_x, $want_y) where its template put it, moved onto the screen"
  viewer_id=$found_id
  viewer_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$viewer_id" ]; }
  wait_for 10 viewer_has_focus || fail "the keyboard stays on window $(xdotool getwindowfocus), not the viewer $viewer_id"
  xdotool key Escape
  viewer_gone() { ! window_shown "$viewer_id"; }
  wait_for 20 viewer_gone || fail "Escape left the picture viewer open"
  log "the picture viewer showed at ($found_x, $found_y) and Escape closed it"

  step="quitting"
  click_button 365
  ended() { ! kill -0 "$prog_pid" 2>/dev/null; }
  limit=$(($(now_s) + 60))
  while [ "$(now_s)" -lt "$limit" ] && ! ended; do sleep 0.2; done
  ended || fail "the program did not end within 60 s of Quit"
  wait "$prog_pid" 2>/dev/null
  prog_pid=""
  requests_before=$(grep -c '^request LIVE_REQ' "$tmp/sim.out")

  start_program_window
  connect_through_dialog "" password
  expect_cells "live view starts in the saved layout" 4 "5 6 7 8"
  step="the restart's requests"
  [ "$(last_live_request)" = 000000f0 ] || fail "the last LIVE_REQ asked for $(last_live_request), not 000000f0"
  log "after the restart the recorder was asked for channels 5-8 ($(($(grep -c '^request LIVE_REQ' "$tmp/sim.out") - requests_before)) requests)"
  ;;
esac

log "passed"
exit 0
