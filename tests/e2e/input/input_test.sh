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
#   modal    the link dropping (the simulator's close) under each modal window the program shows over a
#            connection: the remote search with its time picker, its backup name box (the recorder's older
#            firmware, whose link end leaves the box over the ended frame), the remote setup with
#            its schedule's Set page and a list popup of it, the local search, the local setup with its
#            list popup and with its folder chooser, the screen layout list and name box, the firmware dialog.
#            Each time the notice comes, the windows the link ends leave the screen with whatever they own,
#            the pointer passing over the windows behind the notice (no click) changes nothing, only the notice
#            takes clicks and keys, and after its OK the keyboard is with the window below it. One program
#            run, connected again through the connect dialog after each drop.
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
case "$scenario" in wheel | modal | drag | popup) ;; *) echo "unknown scenario $scenario" >&2; exit 2 ;; esac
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

# The recorder's clock at 2026-05-20 14:00 UTC: its log over the three days before holds some 40 entries. The
# modal scenario's backup needs recordings on today's date, which the backup's Date/Time view starts on: its
# recorder's clock is at 14:00 of today.
export TZ=UTC
recorder_now=$(date -u -d "2026-05-20 14:00:00" +%s)
[ "$scenario" = modal ] && recorder_now=$(date -u -d "today 14:00:00" +%s)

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

# ---- the link dropping under each modal window -------------------------------------------------------------

# The frame (618 x 546) of the main window's control ID: sets frame_id, frame_x, frame_y.
open_main_frame() { # WHAT ID
  control_at "$2"
  open_frame "$1" $((cx - main_x)) $((cy - main_y))
}

# The program's windows that show, by id, one a line, in order.
shown_ids() { list_windows | awk '{ print $1 }' | sort; }

# The link drops (the simulator's close) under WHAT: the notice comes. Sets notice_id.
drop_link_under() { # WHAT
  step="the link drops under $1"
  sim_command close
  want_w=408 want_h=136
  wait_for 30 find_window_of_size || fail "no notice after the link dropped under $1"
  notice_id=$found_id
  log "the notice over $1"
}

# The windows that show besides the notice, one a line with where they lie: "ID X Y WIDTH HEIGHT", in order.
windows_behind_notice() { list_windows | awk -v notice="$notice_id" '$1 != notice' | sort; }

# The pointer passes, without a click, over every window behind the notice: the middle of its top edge 40 px
# down (a frame's own surface, which closes the frame's popups when the pointer comes over it while the frame
# takes input), its middle and two of its corners. Then, once the notice's OK shows no hover look, the pointer
# rests on the OK until it does, by which time the program has had every move before: the same windows show,
# where they did.
expect_pointer_behind_notice_changes_nothing() { # WHAT
  local what=$1 before after id x y w h ok_x ok_y
  step="the pointer over the windows behind the notice over $what"
  client_origin "$notice_id" || fail "cannot read where the notice lies"
  # The notice's one button: strip 2009, 100 x 27 at (154, 104).
  ok_x=$((origin_x + 154)) ok_y=$((origin_y + 104))
  before=$(windows_behind_notice)
  while read -r id x y w h; do
    pointer_to $((x + w / 2)) $((y + 40))
    pointer_to $((x + w / 2)) $((y + h / 2))
    pointer_to $((x + 8)) $((y + 8))
    pointer_to $((x + w - 8)) $((y + h - 8))
  done <<<"$before"
  ok_plain() { look_at "$ok_x" "$ok_y" 2009 100 27 && [ "$look_frame" -ge 0 ] && [ "$look_frame" != 2 ]; }
  wait_for 20 ok_plain || fail "the notice's OK keeps its hover look with the pointer off it (frame ${look_frame:-?})"
  pointer_to $((ok_x + 50)) $((ok_y + 13))
  ok_hovered() { look_at "$ok_x" "$ok_y" 2009 100 27 && [ "$look_frame" = 2 ]; }
  wait_for 20 ok_hovered || fail "the notice's OK does not show its hover look under the pointer (frame ${look_frame:-?})"
  after=$(windows_behind_notice)
  [ "$after" = "$before" ] ||
    fail "the pointer over the windows behind the notice changed them: [$(echo $before)] before, [$(echo $after)] after"
  log "the pointer passed over the windows behind the notice over $what and changed nothing"
}

# Under the notice only the notice takes input: the pointer over the windows behind it changes nothing; the
# notice has the keyboard, and has it again after a click on the main window's Local search and clicks at the
# places given (X Y on the screen: buttons of the windows under it that show beside the notice; a name box lies
# wholly under it); Return then closes it, and the windows that show are those that showed before, the notice
# less. WHAT names the window under the notice.
expect_only_notice_takes_input() { # WHAT [X Y]...
  local what=$1 before after
  shift
  expect_pointer_behind_notice_changes_nothing "$what"
  step="only the notice takes input over $what"
  wait_keyboard "$notice_id" "the notice over $what"
  before=$(shown_ids | grep -vx "$notice_id")
  control_at 363
  click_at "$cx" "$cy"
  while [ $# -ge 2 ]; do
    click_at "$1" "$2"
    shift 2
  done
  wait_keyboard "$notice_id" "the notice after clicks on the windows under it"
  xdotool key Return
  notice_gone() { ! window_shown "$notice_id"; }
  wait_for 20 notice_gone || fail "the notice stays after Return"
  after=$(shown_ids)
  [ "$after" = "$before" ] ||
    fail "the windows under the notice changed: [$(echo $before)] before its OK, [$(echo $after)] after"
  log "over $what only the notice took the clicks and the key"
}

# After the notice the keyboard is with window ID (WHAT).
expect_keyboard_with() { # ID WHAT
  step="the keyboard after the notice, with $2"
  wait_keyboard "$1" "$2"
  log "the keyboard is with $2"
}

# Connects again through the connect dialog of the main window's Connect (it remembers all but the password).
reconnect() {
  step="Connect after the drop"
  control_at 360
  click_at "$cx" "$cy"
  connect_through_dialog "" password
}

modal_remote_search_picker() {
  open_main_frame "remote search" 361
  # The Date/Time view's time field opens the time picker.
  open_popup_of "time picker" $((197 + 275)) $((83 + 39))
  local picker=$new_id picker_x=$new_x picker_y=$new_y
  drop_link_under "the remote search and its time picker"
  expect_gone "$frame_id" "remote search frame (the link has gone)"
  expect_gone "$picker" "time picker of the ended remote search"
  expect_only_notice_takes_input "the ended remote search" $((picker_x + 150)) $((picker_y + 10))
  expect_keyboard_with "$main_id" "the main window"
  reconnect
}

modal_backup_name_box() {
  open_main_frame "remote search" 361
  step="Calculate and Backup in the Backup menu's Date/Time view"
  click_frame "$(frame_button_x 1)" "$frame_button_y"
  click_view "$view_left_button_x" "$view_button_y"
  # Backup (strip 2258, 97 x 22 at (304, 396) of the view) takes presses once the size has come.
  backup_enabled() { look_at $((frame_x + 197 + 304)) $((frame_y + 83 + 396)) 2258 97 22 && [ "$look_frame" = 0 ]; }
  wait_for 30 backup_enabled || fail "Backup does not look enabled after Calculate (frame ${look_frame:-?})"
  click_view "$view_right_button_x" "$view_button_y"
  want_w=356 want_h=86
  wait_for 30 find_window_of_size || fail "no name box (356x86) after Backup"
  local box=$found_id
  # The older firmware's link end closes the frame under its box, which stays until the user ends it.
  drop_link_under "the backup name box"
  expect_gone "$frame_id" "remote search frame (the link has gone)"
  window_shown "$box" || fail "the backup name box went with the frame"
  expect_only_notice_takes_input "the backup name box of the ended frame"
  expect_keyboard_with "$box" "the backup name box"
  xdotool key Escape
  expect_gone "$box" "backup name box after Escape"
  expect_keyboard_with "$main_id" "the main window"
  reconnect
}

modal_remote_setup_pages() {
  open_main_frame "remote setup" 362
  step="the schedule's Set page"
  click_frame "$(frame_button_x 1)" "$frame_button_y"
  click_at $((frame_x + menu_entry_x)) $((frame_y + $(menu_entry_y 6)))
  want_w=816 want_h=437
  click_until_window $((frame_x + 197 + 352)) $((frame_y + 83 + 407)) 30 || fail "no Set page (816x437) from Set"
  local page=$found_id page_x page_y before deadline
  client_origin "$page" || fail "cannot read where the Set page lies"
  page_x=$origin_x page_y=$origin_y
  step="the list of the Set page's first entry for mode 1"
  before=$(window_ids)
  popup_open() { new_window "$before"; }
  new_id="" deadline=$(($(now_s) + 30))
  while [ -z "$new_id" ] && [ "$(now_s)" -lt "$deadline" ]; do
    click_at $((page_x + 788)) $((page_y + 71))
    click_at $((page_x + 672)) $((page_y + 288))
    wait_for 5 popup_open || new_id=""
  done
  [ -n "$new_id" ] || fail "no list popup from the Set page's first entry"
  local popup=$new_id popup_x=$new_x popup_y=$new_y
  drop_link_under "the remote setup with its Set page and a list popup"
  expect_gone "$frame_id" "remote setup frame (the link has gone)"
  expect_gone "$page" "Set page of the ended remote setup"
  expect_gone "$popup" "list popup of the ended remote setup"
  expect_only_notice_takes_input "the ended remote setup" $((popup_x + 60)) $((popup_y + 16)) \
    $((page_x + 788)) $((page_y + 94))
  expect_keyboard_with "$main_id" "the main window"
  reconnect
}

# Window ID (WHAT) shows above the frame, and below window OVER when one is named (the notice): the window
# manager's stacking when one runs, else the X server's.
expect_above_frame() { # ID WHAT [OVER]
  between() { window_shown "$1" && stacked_above "$1" "$frame_id" && { [ -z "$2" ] || stacked_above "$2" "$1"; }; }
  wait_for 10 between "$1" "${3:-}" || fail "the $2 lies below the frame${3:+ or above the notice}"
  log "the $2 lies above the frame${3:+ and below the notice}"
}

modal_local_search() {
  open_main_frame "local search" 363
  # The local search goes on without the link: its Date/Time view's time picker stays open under the notice and
  # waits with the frame.
  open_popup_of "local search's time picker" $((197 + 275)) $((83 + 39))
  local picker=$new_id picker_x=$new_x picker_y=$new_y
  drop_link_under "the local search and its time picker"
  window_shown "$picker" || fail "the local search's time picker went with the link"
  expect_above_frame "$picker" "local search's time picker under the notice" "$notice_id"
  expect_only_notice_takes_input "the local search" $((frame_x + frame_close_x)) $((frame_y + frame_close_y)) \
    $((picker_x + 150)) $((picker_y + 10))
  expect_above_frame "$picker" "local search's time picker after the notice"
  expect_keyboard_with "$frame_id" "the local search frame"
  close_frame "local search" "$frame_close_x" "$frame_close_y"
  expect_gone "$picker" "local search's time picker after the frame's Close"
  reconnect
}

modal_local_setup_popup() {
  open_main_frame "local setup" 364
  # The Date format field (the first page's second row) opens its list popup, which stays open under the notice
  # and waits with the frame.
  open_popup_of "local setup's date format list" $((197 + 198 + 75)) $((83 + 31 + 7))
  local popup=$new_id popup_x=$new_x popup_y=$new_y
  drop_link_under "the local setup and its list popup"
  window_shown "$popup" || fail "the local setup's list popup went with the link"
  expect_above_frame "$popup" "local setup's list popup under the notice" "$notice_id"
  expect_only_notice_takes_input "the local setup and its list popup" $((popup_x + 40)) $((popup_y + 16)) \
    $((frame_x + frame_cancel_x)) $((frame_y + frame_cancel_y))
  expect_above_frame "$popup" "local setup's list popup after the notice"
  expect_keyboard_with "$frame_id" "the local setup frame"
  close_frame "local setup" "$frame_cancel_x" "$frame_cancel_y"
  expect_gone "$popup" "local setup's list popup after the frame's Cancel"
  reconnect
}

modal_local_setup_chooser() {
  local chooser chooser_x chooser_y chooser_w
  open_main_frame "local setup" 364
  step="the storage folder's chooser"
  want_w=640+ want_h=400
  click_until_window $((frame_x + 469)) $((frame_y + 236)) 30 ||
    fail "no folder chooser (400 high, at least 640 wide) within 30 s"
  chooser=$found_id chooser_w=$found_w
  client_origin "$chooser" || fail "cannot read where the chooser lies"
  chooser_x=$origin_x chooser_y=$origin_y
  drop_link_under "the local setup's folder chooser"
  expect_only_notice_takes_input "the folder chooser over the local setup" $((chooser_x + chooser_w - 50)) $((chooser_y + 378)) \
    $((frame_x + frame_cancel_x)) $((frame_y + frame_cancel_y))
  expect_keyboard_with "$chooser" "the folder chooser"
  xdotool key Escape
  expect_gone "$chooser" "folder chooser after Escape"
  expect_keyboard_with "$frame_id" "the local setup frame"
  close_frame "local setup" "$frame_cancel_x" "$frame_cancel_y"
  reconnect
}

# A box (W x H) of the main window's control ID that the link's end leaves running: the notice comes over it,
# and after the notice the box has the keyboard; Escape ends it. Given a place in the box (X Y), a click there
# under the notice is not taken.
modal_main_box() { # WHAT ID W H [X Y]
  local what=$1 box
  step="the $what"
  control_at "$2"
  want_w=$3 want_h=$4
  click_until_window "$cx" "$cy" 60 || fail "no $what (${3}x${4})"
  box=$found_id
  client_origin "$box" || fail "cannot read where the $what lies"
  drop_link_under "the $what"
  if [ $# -ge 6 ]; then
    expect_only_notice_takes_input "the $what" $((origin_x + $5)) $((origin_y + $6))
  else
    expect_only_notice_takes_input "the $what"
  fi
  expect_keyboard_with "$box" "the $what"
  xdotool key Escape
  expect_gone "$box" "$what after Escape"
  reconnect
}

# The screen layout list (Load screen layout), its Cancel at (377, 437); the name box of Save screen layout,
# which lies wholly under the notice.
modal_layout_list() { modal_main_box "screen layout list" 394 433 457 377 437; }
modal_layout_name_box() { modal_main_box "screen layout's name box" 393 356 86; }

modal_firmware_dialog() {
  local image="$tmp/home/ZR7400/Upgrade/app.img" upgrade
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
  upgrade=$found_id
  drop_link_under "the firmware dialog"
  expect_gone "$upgrade" "firmware dialog (the link has gone)"
  expect_only_notice_takes_input "the ended firmware dialog"
  expect_keyboard_with "$main_id" "the main window"
}

scenario_modal() {
  controls=$("$mainwin_checker" controls "$main_w" "$main_h") || fail "cannot read the main window's controls"
  modal_remote_search_picker
  modal_backup_name_box
  modal_remote_setup_pages
  modal_local_search
  modal_local_setup_popup
  modal_local_setup_chooser
  modal_layout_list
  modal_layout_name_box
  modal_firmware_dialog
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
[ "$scenario" = modal ] && sim_args+=(--firmware-version 1.1)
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
