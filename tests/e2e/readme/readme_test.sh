#!/usr/bin/env bash
# The README walked through by a new user: each paragraph of README.md that tells the user to do something is
# done here with real clicks on the program from a fresh home, and what the paragraph promises is checked on the
# screen, so that the README and the program cannot drift apart. One scenario per run, each a group of
# paragraphs:
#
#   connect  "Run it": scripts/demo as a user starts it, its printout, the connect dialog's default port, the
#            next start's remembered fields typed over with Ctrl+A.
#   window   the main window's first paragraph: the top toolbar's buttons found by their places and named by
#            their tooltips, its second set, the maximise button; the simulator's commands the README lists.
#   columns  the right column, the numbered buttons and the bottom bar: tooltips, a split, a channel button,
#            the hidden REC.
#   frames   "Playback, search and downloads" and "Setup, PTZ, snapshots and firmware": the frames and
#            dialogs the buttons open (each stays above the main window when it is clicked, the local setup's
#            folder chooser too), a snapshot in the Saved folder, the firmware upgrade of the simulator's
#            image; each PTZ button looks lit while its panel shows and plain once it is closed. Under a window
#            manager (ZR_E2E_WINDOW_MANAGER) the PTZ panels follow its moves, resize and maximise of the main
#            window and the program's own Max.
#
#   readme_test.sh SCENARIO SOURCE_DIR BUILD_DIR PROGRAM_CHECKER MAINWIN_CHECKER GRABBER OUT_DIR
#
# Each paragraph is one function below, named after the paragraph (para_...), with the README's words it
# checks spelled out in `readme_says` lines: when a paragraph of README.md changes, its function is the one to
# adjust. Every wait polls with a generous time-out. On failure it names the step, keeps a screenshot and the
# logs in OUT_DIR (readme-SCENARIO-failure*) and exits 1. The shared steps are those of program/harness.sh.
set -uo pipefail

[ $# -eq 7 ] || {
  echo "usage: readme_test.sh SCENARIO SOURCE_DIR BUILD_DIR PROGRAM_CHECKER MAINWIN_CHECKER GRABBER OUT_DIR" >&2
  exit 2
}
scenario=$1 source_dir=$2 build_dir=$3 checker=$4 mainwin_checker=$5 grabber=$6 out_dir=$7
case "$scenario" in connect | window | columns | frames) ;; *) echo "unknown scenario $scenario" >&2; exit 2 ;; esac
source_dir=$(realpath "$source_dir") build_dir=$(realpath "$build_dir")
program="$build_dir/bin/zr7400" simulator="$build_dir/bin/recorder-sim"
for f in "$program" "$simulator" "$checker" "$mainwin_checker" "$grabber"; do
  [ -x "$f" ] || { echo "readme_test: $f is not an executable" >&2; exit 2; }
done
checker=$(realpath "$checker") mainwin_checker=$(realpath "$mainwin_checker") grabber=$(realpath "$grabber")
readme="$source_dir/README.md"
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
failure_prefix="$out_dir/readme-$scenario${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}-failure"
rm -f "$failure_prefix".png "$failure_prefix"-*.log

harness_name="readme-${scenario}${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}_test"
# shellcheck source=../program/harness.sh
source "$source_dir/tests/e2e/program/harness.sh"
harness_init

# ---- what the README says ----------------------------------------------------------------------------------

# The README (its lines joined, so that a phrase may wrap) holds the text.
readme_says() { # TEXT
  tr '\n' ' ' <"$readme" | tr -s ' ' | grep -qF -- "$1" || fail "README.md no longer says: $1"
}

# ---- the main window ---------------------------------------------------------------------------------------

read_layout() {
  find_main_window || fail "no main window"
  controls=$("$mainwin_checker" controls "$main_w" "$main_h") || fail "cannot read the main window's layout"
  layout=$("$mainwin_checker" layout "$main_w" "$main_h") || fail "cannot read the main window's layout"
}

click_control() { # ID
  control_at "$1"
  click_at "$cx" "$cy"
}

# The program's shown tooltips (the windows of the tooltip type), their texts (their names), one a line.
tip_names() {
  local id
  for id in $(xdotool search --onlyvisible --class '^zr7400$' 2>/dev/null); do
    [ "$id" = "${main_id:-}" ] && continue
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP || continue
    xdotool getwindowname "$id" 2>/dev/null
  done
}

# Rests the pointer on a control and reads the tooltip that shows below it: sets tip_text ("" when none shows
# within SECONDS of the pointer's arrival, 30 unless given: a tip shows half a second after the pointer came
# and for 5 s, later on a busy machine).
hover_tip() { # ID [SECONDS]
  local limit
  # Away first, and the tip of the control before gone, so that it does not count.
  pointer_to $((main_x + main_w / 2)) $((main_y + main_h / 2))
  no_tip() { [ -z "$(tip_names | grep -v '^$')" ]; }
  wait_for 30 no_tip || fail "a tooltip stays with the pointer away from every control: $(tip_names)"
  control_at "$1"
  pointer_to "$cx" "$cy"
  limit=$(($(now_s) + ${2:-30}))
  tip_text=""
  while [ "$(now_s)" -lt "$limit" ]; do
    tip_text=$(tip_names | grep -v '^$' | head -n 1)
    [ -n "$tip_text" ] && return 0
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
    sleep 0.2
  done
}

# The README names the control as its tooltip does (a third argument "-": the README names it among others, as
# a range, checked by the caller).
expect_tip() { # ID NAME [-]
  step="the tooltip of control $1"
  [ "${3:-}" = - ] || readme_says "$2"
  hover_tip "$1"
  [ "$tip_text" = "$2" ] || fail "control $1 shows the tooltip \"$tip_text\", the README calls it \"$2\""
}

expect_cells() { # STEP COUNT "C1 C2 ..."
  step=$1
  local l t r b
  read -r _ l t r b <<<"$(grep '^video ' <<<"$layout")"
  shows() {
    grab "$tmp/shot.png" || return 1
    "$mainwin_checker" cells "$tmp/shot.png" $((main_x + l)) $((main_y + t)) $((main_x + r)) $((main_y + b)) \
      >"$tmp/cells.txt" 2>&1 || return 1
    [ "$(awk '$1 == "cells" { print $2 }' "$tmp/cells.txt")" = "$2" ] &&
      [ "$(awk '$1 == "channels" { for (i = 2; i <= NF; ++i) print $i }' "$tmp/cells.txt" | sort -n |
        tr '\n' ' ' | sed 's/ $//')" = "$3" ]
  }
  wait_for 120 shows "$@" || fail "the video area does not show $2 cells of channels $3: $(tr '\n' ' ' <"$tmp/cells.txt")"
}

# A window of exactly W x H shows (a frame, a dialog, a notice): sets found_{id,x,y}.
expect_window() { # W H WHAT
  want_w=$1 want_h=$2
  wait_for 30 find_window_of_size || fail "no $3 (${1}x${2}) showed"
}

# The program's notice box (408 x 136) shows; its one button is pressed and it goes.
expect_notice() { # WHAT
  expect_window 408 136 "notice ($1)"
  close_notice
}

# ---- the connect dialog ------------------------------------------------------------------------------------

# The connect dialog is found with the harness's find_connect_dialog: dlg_id dlg_x dlg_y and the control
# centres address_* port_* modify_* user_* password_* ok_*.

# Clicks into a field of the connect dialog, optionally selects its text with Ctrl+A, and types.
type_field() { # X Y TEXT [select-all]
  click_at $((dlg_x + $1)) $((dlg_y + $2))
  wait_keyboard "$dlg_id" "the connect dialog"
  [ "${4:-}" = select-all ] && xdotool key ctrl+a
  xdotool type --delay 40 -- "$3"
}

press_ok_and_wait_live() {
  click_at $((dlg_x + ok_x)) $((dlg_y + ok_y))
  expect_gone "$dlg_id" "connect dialog"
  read_layout
  expect_cells "$step: live view of the 16 channels" 16 "$(seq -s ' ' 1 16)"
}

# ---- connect: "Run it" -------------------------------------------------------------------------------------

# scripts/demo as the README tells the user to run it, from a fresh home; its printout read.
para_run_it_demo() {
  step="starting scripts/demo"
  readme_says "scripts/demo # builds what is missing (the program and the recorder simulator), starts the simulator"
  readme_says "# on 127.0.0.1, prints the address, port and account"
  mkdir -p "$tmp/home" "$tmp/config"
  mkfifo "$tmp/demo.in"
  (cd "$tmp/home" &&
    exec env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
      QT_QPA_PLATFORM=xcb BUILD_DIR="$build_dir" setsid "$source_dir/scripts/demo" \
      <"$tmp/demo.in" >"$tmp/program.log" 2>&1) &
  prog_pid=$!
  exec 7<>"$tmp/demo.in" # the terminal the simulator's commands would be typed into
  printed() { grep -q '^  Password: ' "$tmp/program.log"; }
  wait_for 120 printed || fail "scripts/demo printed no account"
  demo_host=$(awk '$1 == "Address:" { print $2 }' "$tmp/program.log")
  demo_user=$(awk '$1 == "User" && $2 == "ID:" { print $3 }' "$tmp/program.log")
  demo_password=$(awk '$1 == "Password:" { print $2 }' "$tmp/program.log")
  demo_port_line=$(grep -m 1 '^  Port: ' "$tmp/program.log")
  log "demo printed: $demo_host / $demo_port_line / $demo_user"
  [ -n "$demo_host" ] && [ -n "$demo_user" ] && [ -n "$demo_password" ] || fail "cannot read the demo's printout"
}

# "On a first start its port field is empty and locked (a click does not go into it): the program then connects to the default port 2000,
# and keeps doing so until you press Modify": typed as the printout says, with or without Modify.
para_run_it_first_connect() {
  readme_says "On a first start its port field is empty and locked (a click does not go into it): the program then connects to the default port 2000"
  readme_says "keeps doing so until you press Modify"
  wait_main_window
  step="the connect dialog of a first start"
  find_connect_dialog
  type_field "$address_x" "$address_y" "$demo_host"
  if grep -q 'nothing to type: the empty, locked port field means the default port 2000, which is used' \
    "$tmp/program.log" && grep -q 'until Modify is pressed' "$tmp/program.log"; then
    log "the demo's simulator took port 2000: no port typed"
    demo_port=2000
  else
    demo_port=$(sed -n 's/^  Port: *\([0-9][0-9]*\): press Modify.*/\1/p' "$tmp/program.log")
    [[ "$demo_port" =~ ^[0-9]+$ ]] || fail "the demo's port line says neither: $demo_port_line"
    readme_says "otherwise it names the port to type after Modify"
    click_at $((dlg_x + modify_x)) $((dlg_y + modify_y))
    type_field "$port_x" "$port_y" "$demo_port"
  fi
  type_field "$user_x" "$user_y" "$demo_user"
  type_field "$password_x" "$password_y" "$demo_password"
  step="connecting as the demo says"
  press_ok_and_wait_live
  log "connected through the demo's simulator on port $demo_port"
}

# "The next start shows the address, user ID and port of the last connection (the password is never kept);
# click into a field and press Ctrl+A to type over its text." The program is quit with the power sign and
# started again against a simulator on another port, which is typed over the remembered one.
para_run_it_next_start() {
  readme_says "Quit (the power sign)"
  step="Quit"
  click_control 365
  ended() { ! kill -0 "$prog_pid" 2>/dev/null; }
  local limit=$(($(now_s) + 30))
  while [ "$(now_s)" -lt "$limit" ] && ! ended; do sleep 0.3; done
  ended || fail "the program did not end after Quit"
  wait "$prog_pid" 2>/dev/null
  prog_pid=""
  exec 7>&-

  readme_says "The next start shows the address, user ID and port of the last connection (the password is never kept)"
  readme_says "click into a field and press Ctrl+A to type over its text"
  start_simulator --channels 16
  [ "$port" != "$demo_port" ] || fail "the second simulator took the first one's port"
  start_program
  wait_main_window
  step="the connect dialog of the next start"
  find_connect_dialog
  type_field "$port_x" "$port_y" "$port" select-all
  type_field "$password_x" "$password_y" "$password"
  step="connecting with the port typed over the remembered one"
  press_ok_and_wait_live
}

# ---- window: the main window's paragraphs ------------------------------------------------------------------

connect_to_simulator() {
  # Five pictures a second: these paragraphs are about buttons, tooltips and frames, not the pictures' rate;
  # scripts/demo's own recorder keeps the full rate.
  start_simulator --channels 16 --fps 5 --threads 2 --log-requests
  start_program
  wait_main_window
  connect_through_dialog ""
  read_layout
  expect_cells "live view of the 16 channels" 16 "$(seq -s ' ' 1 16)"
}

# "The main window opens filling the screen. Its buttons carry pictures, not words: rest the pointer on one and
# its tooltip names it." Then the top toolbar from the left, its second set, the title-bar buttons.
para_main_window_top() {
  readme_says "The main window opens filling the screen"
  step="the main window fills the screen"
  [ "$main_x" = 0 ] && [ "$main_y" = 0 ] && [ "$main_w" = 1280 ] && [ "$main_h" = 800 ] ||
    fail "the main window is ${main_w}x${main_h} at ($main_x, $main_y)"
  readme_says "rest the pointer on one and its tooltip names it"
  readme_says "its tooltip says Disconnect while connected"
  expect_tip 360 "Disconnect"
  expect_tip 361 "Remote search"
  expect_tip 362 "Remote setup"
  expect_tip 363 "Local search"
  expect_tip 364 "Local setup"
  expect_tip 355 "Pan / tilt"
  expect_tip 356 "Zoom / focus"
  expect_tip 393 "Save screen layout"
  expect_tip 394 "Load screen layout"
  expect_tip 374 "Firmware upgrade"
  expect_tip 365 "Quit"
  expect_tip 375 "Version information"
  expect_tip 377 "Minimise"

  readme_says "The two small arrows at its left end switch it to its second set"
  step="the toolbar's second set"
  click_control 1070
  expect_tip 1072 "System off"
  expect_tip 1074 "Relay"
  expect_tip 1077 "Relay"
  click_control 1071
  expect_tip 361 "Remote search"

  readme_says "the maximise button, which brings the window back to 928 x 712 and fills the screen again"
  step="the maximise button"
  click_control 378
  small() { find_main_window && [ "$main_w" = 928 ] && [ "$main_h" = 712 ]; }
  wait_for 20 small || fail "the maximise button did not bring the window to 928 x 712"
  read_layout
  click_control 378
  full() { find_main_window && [ "$main_w" = 1280 ] && [ "$main_h" = 800 ]; }
  wait_for 20 full || fail "the maximise button did not fill the screen again"
  read_layout
}

# "The column on the right holds, from the top, the nine split buttons ..." and the numbered buttons.
para_main_window_right_column() {
  expect_tip 320 "Single view"
  expect_tip 321 "4 Split"
  local k cells=(6 7 8 9 10 13 16)
  readme_says "the nine split buttons (Single view, 4 Split, 6 Split and so on to 16 Split"
  for k in 0 1 2 3 4 5 6; do
    expect_tip $((322 + k)) "${cells[k]} Split" -
  done
  expect_tip 329 "Full screen"
  readme_says "Live view (the camera: it stops and starts live view)"
  expect_tip 369 "Live view"
  expect_tip 370 "On-screen display"
  expect_tip 371 "Arrange channels"
  readme_says "Save (arrow into a tray: saves the shown channels as pictures)"
  expect_tip 372 "Save"
  readme_says "Load picture (arrow out of a tray: shows a saved picture)"
  expect_tip 373 "Load picture"
  readme_says "Audio (the speaker: the recorder's sound on and off)"
  expect_tip 379 "Audio"

  step="a split and a channel button"
  click_control 321
  expect_cells "the 4-split" 4 "1 2 3 4"
  readme_says "The numbered buttons on the left show one channel alone"
  click_control 306
  expect_cells "channel 7 alone" 1 "7"
  click_control 328
  expect_cells "the 16-split again" 16 "$(seq -s ' ' 1 16)"
}

# "The bottom bar holds, from the left, ..." and "The recorder's REC button ... is not on the screen".
para_main_window_bottom_bar() {
  readme_says "in live view only Pause is lit: it freezes the pictures"
  expect_tip 343 "Pause"
  expect_tip 366 "Sound on / off"
  readme_says "the volume slider"
  expect_tip 421 "Volume" -
  expect_tip 368 "Select audio channel"
  expect_tip 376 "Talk to the recorder"
  readme_says "The recorder's REC button (Start recording / Stop recording) is not on the screen"
  readme_says "the main window keeps it hidden under the Play button, which takes its place"
  step="the place of REC"
  hover_tip 344 3
  case "$tip_text" in
    *recording*) fail "REC shows at its place after all (\"$tip_text\"): the README says it is hidden" ;;
  esac
  # The README's names of the play buttons of a playback (their tooltips show only while they work; the app's
  # play button test holds the tooltips to the same names).
  readme_says "Backward from a pause, Rewind, Fast forward, Pause, Play, Stop, Forward from a pause"
  readme_says "Rewind and Fast forward go faster with each press"
}

# "While the simulator runs you can type commands into it: ..."
para_simulator_commands() {
  readme_says '`rights 1 off` (the account loses a right, here remote setup: Remote setup then tells you that you have no right to it'
  sim_command "rights 1 off"
  # The loss goes out on the link after the rights: once the program shows it, it has taken the rights too (it
  # reads its link in order).
  readme_says '`loss 5 on` (channel 5 loses its camera: the client shows the video-loss picture), `loss 5 off`'
  sim_command "loss 5 on"
  expect_cells "loss 5 on: cell 5 shows no channel code" 16 "-1 1 2 3 4 6 7 8 9 10 11 12 13 14 15 16"
  sim_command "loss 5 off"
  expect_cells "loss 5 off: channel 5 again" 16 "$(seq -s ' ' 1 16)"

  step="rights 1 off, then Remote setup"
  click_control 362
  expect_notice "no right to the remote setup"

  readme_says '`close` (drops the connection: the client tells you that the connection has ended)'
  step="close"
  sim_command "close"
  expect_notice "the connection has ended"
  step="Connect after the end of the link"
  expect_tip 360 "Connect"
}

# ---- frames: playback, search, setup ------------------------------------------------------------------------

# A frame (618 x 546: the search and setup frames): opened by its button, a click on the main window
# behind it (it stays above it), closed by Cancel. With "storage" the local setup's storage folder chooser
# opens from the frame too, stays above both after a click on the main window, and goes with Escape.
open_and_cancel_frame() { # ID WHAT [storage]
  step="$2 opens"
  control_at "$1"
  want_w=618 want_h=546
  click_until_window "$cx" "$cy" 60 || fail "no $2 frame showed"
  local frame=$found_id fx=$found_x fy=$found_y
  # The picture is kept once the frame is drawn: its Cancel (strip 2260, 97 x 22 at (501, 516)) shows.
  frame_drawn() { look_at $((fx + 501)) $((fy + 516)) 2260 97 22 && [ "$look_frame" -ge 0 ]; }
  wait_for 30 frame_drawn || fail "the $2 frame shows no Cancel button"
  cp "$tmp/look.png" "$out_dir/readme-$2$wm_variant.png"
  step="a click on the main window behind the $2 frame"
  click_owner "$frame" "$main_id" $((main_x + 30)) $((main_y + main_h - 100)) "the $2 frame"
  [ "${3:-}" != storage ] || storage_folder_chooser "$frame" "$fx" "$fy"
  step="$2 closes with Cancel"
  click_at $((fx + 549)) $((fy + 527))
  expect_gone "$frame" "$2 frame"
}

# The local setup's storage folder (its value at (400, 235) of the frame, on the Options page) opens the folder
# chooser (640 x 400) over the frame; a click on the main window leaves it above the main window and the frame;
# Escape closes it and the frame stays.
storage_folder_chooser() { # FRAME FX FY
  step="the storage folder chooser"
  local chooser
  want_w=640 want_h=400
  click_until_window $(($2 + 400)) $(($3 + 235)) 30 || fail "no folder chooser (640x400) from the storage folder"
  chooser=$found_id
  step="a click on the main window behind the folder chooser"
  click_owner "$chooser" "$main_id" $((main_x + 30)) $((main_y + main_h - 100)) "the folder chooser"
  stacked_above "$chooser" "$1" || fail "the folder chooser lies below the local setup frame"
  step="Escape in the folder chooser"
  wait_keyboard "$chooser" "the folder chooser"
  xdotool key Escape
  expect_gone "$chooser" "folder chooser"
  window_shown "$1" || fail "the local setup frame went with the folder chooser"
}

para_playback_search() {
  readme_says "Remote search (the magnifier with the globe) opens the remote search"
  open_and_cancel_frame 361 "remote search"
  readme_says "Local search (the magnifier with a bar) works without a connection"
  open_and_cancel_frame 363 "local search"
}

# The accounts page of the README's picture (the System menu's Accounts, frame places (199, 33) and (77, 132)):
# its three tabs lie side by side at (2, 0) of the page (the page at (197, 83) of the frame), 133 x 24 each,
# each one button in one look: the first chosen (a cyan frame), the other two plain, with no piece of a chosen
# look beside their captions.
para_setup_accounts_page() {
  readme_says "accounts and their rights"
  step="the remote setup's accounts page"
  control_at 362
  want_w=618 want_h=546
  click_until_window "$cx" "$cy" 60 || fail "no remote setup frame showed"
  local frame=$found_id fx=$found_x fy=$found_y
  click_at $((fx + 199)) $((fy + 33))
  # The System tab (strip 2022, 71 x 65 at (164, 1)) lit: its menu shows.
  system_menu() { look_at $((fx + 164)) $((fy + 1)) 2022 71 65 && [ "$look_frame" = 1 ]; }
  wait_for 30 system_menu || fail "the System tab does not look chosen (it shows frame ${look_frame:-?})"
  click_at $((fx + 77)) $((fy + 132))
  tab_cyans() { # X W: sets cyans
    cyans=$("$mainwin_checker" cyans "$tmp/tabs.png" $((fx + 199 + $1)) $((fy + 83)) "$2" 24 |
      awk '$1 == "cyans" { print $2 }')
  }
  page_shown() { grab "$tmp/tabs.png" && tab_cyans 0 133 && [ "${cyans:-0}" -gt 0 ]; }
  wait_for 30 page_shown || fail "the accounts page shows no chosen tab at the frame's (199, 83)"
  tab_cyans 133 266
  [ "$cyans" = 0 ] ||
    fail "the accounts page's Auto Log-out and Archive Log tabs show $cyans pixels of a chosen tab's cyan frame"
  click_at $((fx + 549)) $((fy + 527))
  expect_gone "$frame" "remote setup frame"
}

# The panel lies 201 x 222 from the bottom-right corner of the main window's client area, above the main window.
panel_in_place() { # PANEL
  find_main_window && stacked_above "$1" "$main_id" &&
    list_windows | awk -v id="$1" -v x=$((main_x + main_w - 201)) -v y=$((main_y + main_h - 222)) \
      '$1 == id && $2 == x && $3 == y { f = 1 } END { exit !f }'
}

# The panel follows the main window that the window manager moves, and the program's own Max (there and back).
panel_follows_main() { # PANEL WHAT
  step="the window manager's move of the main window under $2"
  wm_move "$main_id" 40 20
  moved_with_panel() { find_main_window && [ "$main_x" = 40 ] && panel_in_place "$1"; }
  wait_for 20 moved_with_panel "$1" || fail "$2 did not follow the main window to (40, 20)"
  wm_move "$main_id" 0 0
  back_with_panel() { find_main_window && [ "$main_x" = 0 ] && panel_in_place "$1"; }
  wait_for 20 back_with_panel "$1" || fail "$2 did not follow the main window back to (0, 0)"
  step="the program's own Max under $2"
  local w
  for w in 928 1280; do
    read_layout
    click_control 378
    maxed_with_panel() { find_main_window && [ "$main_w" = "$2" ] && panel_in_place "$1"; }
    wait_for 20 maxed_with_panel "$1" "$w" || fail "$2 is not in its place above the main window after Max (${main_w}x${main_h})"
  done
  step="the window manager's resize and maximise of the main window under $2"
  wm_resize "$main_id" 1000 720
  resized_with_panel() { find_main_window && [ "$main_w" = 1000 ] && [ "$main_h" = 720 ] && panel_in_place "$1"; }
  wait_for 20 resized_with_panel "$1" || fail "$2 is not in its place after the window manager's resize (${main_w}x${main_h})"
  wm_maximise "$main_id"
  maximised_with_panel() { find_main_window && [ "$main_w" = 1280 ] && [ "$main_h" = 800 ] && panel_in_place "$1"; }
  wait_for 20 maximised_with_panel "$1" || fail "$2 is not in its place after the window manager's maximise (${main_w}x${main_h})"
  read_layout
  log "$2 followed the main window's moves, resize and maximise and stayed above it"
}

# The look of the main window's toolbar button ID: lit (a cyan frame and picture) or plain.
button_cyans() { # ID: sets cyans, the cyan pixels of the button's middle 44 x 40
  control_at "$1"
  grab "$tmp/button.png" || return 1
  cyans=$("$mainwin_checker" cyans "$tmp/button.png" $((cx - 22)) $((cy - 20)) 44 40 | awk '$1 == "cyans" { print $2 }')
}
button_lit() { button_cyans "$1" && [ "${cyans:-0}" -ge 40 ]; }
button_plain() { button_cyans "$1" && [ "${cyans:-1}" = 0 ]; }

# The PTZ direction panel (147 x 171) over live video: its up arrow (29 x 29 at (60, 47) of the panel) held and
# let go sends the recorder a move and its stop; the toolbar button closes the panel again.
para_ptz_panels() {
  readme_says "Pan / tilt and Zoom / focus open the PTZ panels over live video (arrows, zoom and focus"
  local id name
  for id in 355 356; do
    name=$([ "$id" = 355 ] && echo "Pan / tilt" || echo "Zoom / focus")
    step="$name opens its panel"
    click_control "$id"
    expect_window 147 171 "PTZ panel of $name"
    local panel=$found_id px=$found_x py=$found_y
    step="a click in the video under the $name panel"
    click_owner "$panel" "$main_id" $((main_x + 300)) $((main_y + 300)) "the $name panel"
    wait_for 10 button_lit "$id" || fail "the $name button does not look lit while its panel shows (${cyans:-?} cyan pixels)"
    # Under a window manager, the first panel follows its moves of the main window (the second is the same
    # panel in its other mode).
    if under_wm && [ "$id" = 355 ]; then
      panel_follows_main "$panel" "the $name panel"
      expect_window 147 171 "PTZ panel of $name"
      px=$found_x py=$found_y
      wait_for 10 button_lit "$id" || fail "the $name button does not look lit after the main window's moves"
    fi
    local moves stops
    moves=$(grep -c '^request PTZ_MOVE_REQ ' "$tmp/sim.out")
    stops=$(grep -c '^request PTZ_MOVE_STOP' "$tmp/sim.out")
    step="the up arrow of the $name panel held and let go"
    pointer_to $((px + 74)) $((py + 61))
    more() { [ "$(grep -c "$1" "$tmp/sim.out")" -gt "$2" ]; }
    # Held until the recorder has the move, then let go.
    xdotool mousedown 1
    wait_for 30 more '^request PTZ_MOVE_REQ ' "$moves" || { xdotool mouseup 1; fail "the $name panel's arrow sent no PTZ_MOVE_REQ"; }
    xdotool mouseup 1
    wait_for 30 more '^request PTZ_MOVE_STOP' "$stops" || fail "letting go of the arrow sent no PTZ_MOVE_STOP"
    log "the $name panel sent a move and its stop"
    step="$name closes its panel"
    click_control "$id"
    expect_gone "$panel" "PTZ panel of $name"
    wait_for 10 button_plain "$id" || fail "the $name button still looks lit with its panel closed (${cyans:-?} cyan pixels)"
  done
}

para_setup_snapshots_firmware() {
  readme_says "Remote setup (the gear with the globe) opens the recorder's setup"
  open_and_cancel_frame 362 "remote setup"
  para_setup_accounts_page
  readme_says "Local setup (the gear with a bar) holds the program's own settings"
  open_and_cancel_frame 364 "local setup" storage

  readme_says "Save in the right column asks for a file name prefix and saves the shown channels as BMP, JPEG or TIF (TIFF) pictures below the storage root's Saved folder"
  step="Save in the right column"
  click_control 372
  expect_window 356 86 "prompt for the file name prefix"
  local prompt=$found_id
  wait_keyboard "$prompt" "the prompt for the file name prefix"
  xdotool type --delay 30 -- "readme"
  xdotool key Return
  expect_gone "$prompt" "prompt for the file name prefix"
  saved() { [ -n "$(find "$tmp/home" -path '*/Saved/*' -type f -name 'readme_01.*' 2>/dev/null)" ]; }
  wait_for 30 saved || fail "no picture readme_01.* below the Saved folder after the prompt"

  readme_says "Firmware upgrade looks for firmware images in the storage root's Upgrade folder"
  step="Firmware upgrade without an image"
  click_control 374
  expect_notice "no firmware image in the Upgrade folder"

  # The simulator's firmware command gives the upgrade an image to find; the notice that asks whether to start
  # has OK at the centre of its button row, and the upgrade dialog (398 x 222) has Start left of Close. Close
  # stays disabled while the image goes up; after an upload it asks whether to restart the recorder, answered
  # with Cancel so that the link stays.
  readme_says "(the simulator's \`firmware\` command puts one there), asks whether to start, and uploads the chosen ones with a progress bar each; its Close then offers to restart the recorder"
  readme_says "\`firmware ~/ZR7400/Upgrade/app.img\` (writes a firmware image of the recorder's application, newer than the one it runs, into the storage root's Upgrade folder"
  step="the simulator's firmware command"
  local image="$tmp/home/ZR7400/Upgrade/app.img"
  sim_command "firmware $image"
  wait_for 30 test -s "$image" || fail "the simulator's firmware command wrote no image to $image"
  step="Firmware upgrade with the simulator's image"
  click_control 374
  expect_notice "a firmware image was found: start?"
  expect_window 398 222 "firmware upgrade dialog"
  local upgrade=$found_id upgrade_x=$found_x upgrade_y=$found_y
  # Start and Close (strip 2012, 86 x 27 at (220, 187) and (306, 187)): Start takes the press once the image
  # is chosen; while it goes up Stop holds Start's place and Close is disabled; when none is left Start is back,
  # disabled, and Close enabled.
  fw_button() { look_at $((upgrade_x + $1)) $((upgrade_y + 187)) 2012 86 27; } # X: sets look_frame
  start_enabled() { fw_button 220 && [ "$look_frame" -ge 0 ] && [ "$look_frame" != 3 ]; }
  wait_for 30 start_enabled || fail "Start of the firmware upgrade dialog does not look enabled (frame ${look_frame:-?})"
  click_at $((upgrade_x + 262)) $((upgrade_y + 199))
  step="the upload of the image, then Close"
  upload_ended() { fw_button 220 && [ "$look_frame" = 3 ] && fw_button 306 && [ "$look_frame" -ge 0 ] && [ "$look_frame" != 3 ]; }
  wait_for 120 upload_ended || fail "the upload does not end: Start and Close do not come back (frame ${look_frame:-?})"
  click_at $((upgrade_x + 348)) $((upgrade_y + 199))
  expect_window 408 136 "notice after Close (the firmware has been updated: restart the recorder?)"
  local notice=$found_id
  click_at $((found_x + 257)) $((found_y + 115))
  expect_gone "$notice" "notice (the firmware has been updated: restart the recorder?)"
  expect_gone "$upgrade" "firmware upgrade dialog"
}

# ---- the scenarios -----------------------------------------------------------------------------------------

start_xvfb
case "$scenario" in
  connect)
    para_run_it_demo
    para_run_it_first_connect
    para_run_it_next_start
    ;;
  window)
    connect_to_simulator
    para_main_window_top
    para_simulator_commands
    ;;
  columns)
    connect_to_simulator
    para_main_window_right_column
    para_main_window_bottom_bar
    ;;
  frames)
    connect_to_simulator
    para_playback_search
    para_ptz_panels
    para_setup_snapshots_firmware
    ;;
esac
step="done"
log "README walk-through \"$scenario\" passed"
exit 0
