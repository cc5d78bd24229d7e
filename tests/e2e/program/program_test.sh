#!/usr/bin/env bash
# The program end to end under Xvfb: starts the recorder simulator and the program with a fresh home, types
# the simulator's address, port and account into the connect dialog with real input events, waits until every
# cell of the 16-way split shows its channel's picture and the pictures run; saves the channels' pictures
# with Save (JPEG in the YUV drawing mode, then TIFF in the RGB mode chosen in LSetup) and reads each back,
# and is told when the Saved folder is gone; restarts the recorder with SysOff (its skinned password prompt,
# the confirmation, the recorder's restart notice); quits through the main window's Quit button and checks
# the client event log of the run.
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
failure_prefix="$out_dir/program${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}-failure"
rm -f "$out" "$out_dir/program-typed.png" "$out_dir/program-output.log" "$failure_prefix".png \
  "$failure_prefix"-*.log

harness_name="program${ZR_E2E_WINDOW_MANAGER:+-$ZR_E2E_WINDOW_MANAGER}_test"
# shellcheck source=harness.sh
source "$(dirname "$(realpath "$0")")/harness.sh"
harness_init

# ---- 1. Xvfb, the simulator, the program -------------------------------------------------------------------

start_xvfb
start_simulator --channels 16 --size 352x240 --log-requests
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
deadline=$(($(now_s) + 120))
while [ "$(now_s)" -lt "$deadline" ]; do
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
deadline=$(($(now_s) + 60))
cp "$tmp/shot.png" "$tmp/first.png"
while [ "$(now_s)" -lt "$deadline" ]; do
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

# ---- 4. snapshots ------------------------------------------------------------------------------------------

layout=$("$checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
module="$(dirname "$program")/MrecRes.res"
press_button() { # ID: a button of the main window, where its layout puts it, once it looks enabled
  local bx by
  read -r _ _ bx by <<<"$(grep "^button $1 " <<<"$layout")"
  [ -n "$bx" ] || fail "no button $1 in the main window's layout"
  wait_button_enabled "$1"
  click_at $((main_x + bx)) $((main_y + by))
}
all_cells_live() {
  grab "$tmp/shot.png" && "$checker" cells "$tmp/shot.png" "$main_x" "$main_y" "$main_w" "$main_h" >/dev/null 2>&1
}
saved_dir=$(find "$tmp/home" -type d -name Saved | head -n 1)
[ -n "$saved_dir" ] || fail "no Saved folder below the fresh home"

# Save, and OK (Return) on the name prompt: one picture of EXT per channel, each read back as the picture
# viewer reads it, 800 x 600 and showing its own channel. Save looks disabled until its last pictures are
# written and swept; the next Save is pressed once it looks enabled again (press_button).
save_pictures() { # EXT
  step="Save: pictures as .$1"
  press_button 372
  want_w=356 want_h=86
  wait_for 30 find_window_of_size || fail "no name prompt (356x86) after Save"
  wait_keyboard "$found_id" "the name prompt"
  xdotool key Return
  sixteen_saved() { [ "$(find "$saved_dir" -name "*.$1" | wc -l)" -ge 16 ]; }
  wait_for 60 sixteen_saved "$1" ||
    fail "$(find "$saved_dir" -name "*.$1" | wc -l) pictures .$1 in $saved_dir after Save, not 16"
  # A picture's file has its name from the moment Save takes it and its picture once written: each is read
  # once the viewer can read them all.
  all_read() {
    local f
    for f in "$saved_dir"/*."$1"; do "$checker" picture "$f" >/dev/null 2>&1 || return 1; done
  }
  wait_for 60 all_read "$1" || true
  local f ch seen
  for f in "$saved_dir"/*."$1"; do
    ch=${f##*_00}
    ch=$((10#${ch%.*}))
    seen=$("$checker" picture "$f") || fail "$f is no picture the viewer reads"
    [ "$seen" = "picture 800 600 channel $ch" ] || fail "$f: $seen, not an 800 x 600 picture of channel $ch"
  done
  log "Save wrote 16 pictures .$1, each of its channel"
}
save_pictures jpg

step="LSetup: the RGB drawing mode and TIFF pictures"
# The drawing mode can change only while no pictures are shown: Live off first.
press_button 369
no_live() { ! all_cells_live; }
wait_for 30 no_live || fail "live view goes on after Live"
press_button 364
want_w=618 want_h=546
wait_for 30 find_window_of_size || fail "no local setup frame (618x546) after LSetup"
setup_x=$found_x setup_y=$found_y
# A value of the Global page (its row's top y) and item N of the list that opens under it (items 21 apart).
choose_value() { # ROW_Y ITEMS N
  click_at $((setup_x + 197 + 198 + 75)) $((setup_y + 83 + $1 + 7))
  want_w=100 want_h=$((10 + 21 * $2))
  wait_for 10 find_window_of_size || fail "no list (${want_w}x${want_h}) under the value at row $1"
  click_at $((found_x + 56)) $((found_y + 16 + 21 * $3))
}
choose_value 8 2 1  # drawing mode: RGB
choose_value 54 3 2 # snapshot format: TIF
click_at $((setup_x + 448)) $((setup_y + 526)) # OK
setup_gone() { want_w=618 want_h=546; ! find_window_of_size; }
wait_for 30 setup_gone || fail "the local setup frame stayed after OK"
press_button 369
wait_for 60 all_cells_live || fail "no live pictures in the RGB drawing mode"
save_pictures tif

step="Save without a Saved folder"
rm -rf "$saved_dir"
press_button 372
want_w=356 want_h=86
wait_for 30 find_window_of_size || fail "no name prompt (356x86) after Save"
wait_keyboard "$found_id" "the name prompt"
xdotool key Return
want_w=408 want_h=136
wait_for 60 find_window_of_size || fail "no notice (408x136) that the pictures could not be saved"
close_notice
log "a Save that can write nothing is told"

# ---- 5. SysOff -------------------------------------------------------------------------------------------

step="SysOff: the password prompt"
press_button 1070
press_button 1072
want_w=356 want_h=86
wait_for 30 find_window_of_size || fail "no password prompt (356x86) after SysOff"
prompt_id=$found_id
skinned_prompt() { grab "$tmp/shot.png" && "$checker" face "$tmp/shot.png" "$found_x" "$found_y" "$module"; }
wait_for 10 skinned_prompt || { cp "$tmp/shot.png" "$out_dir/program-sysoff.png";
  fail "the password prompt shows no skin (screenshot program-sysoff.png)"; }
wait_keyboard "$prompt_id" "the password prompt"
xdotool type --delay 40 -- "$password"
xdotool key Return
step="SysOff: the confirmation"
want_w=408 want_h=136
wait_for 30 find_window_of_size || fail "no confirmation (408x136) after the password"
confirm_id=$found_id
click_at $((found_x + 160)) $((found_y + 116))
wait_for 30 grep -q '^request REBOOT_REQ ' "$tmp/sim.out" || fail "the confirmation's OK sent no REBOOT_REQ"
step="SysOff: the recorder's restart"
restart_notice() { ! window_shown "$confirm_id" && find_window_of_size && [ "$found_id" != "$confirm_id" ]; }
wait_for 30 restart_notice || fail "nothing shows that the recorder restarts"
# The recorder goes a moment after it has said so, and the program closes its end when it sees that: neither
# end is open any more (the kernel's table of TCP sockets: established 01, closing 08). The main window hears
# of the end just after, mostly behind this notice; when it hears after the notice has closed, the lost link
# shows a notice of its own, which the quitting step answers.
link_open() {
  awk -v p="$(printf '%04X' "$port")" 'NR > 1 { split($2, l, ":"); split($3, r, ":")
      if ((l[2] == p || r[2] == p) && ($4 == "01" || $4 == "08")) f = 1 }
    END { exit !f }' /proc/net/tcp
}
link_ended() { ! link_open; }
wait_for 30 link_ended || fail "the link stays open after the recorder's restart notice"
close_notice
wait_for 30 no_live || fail "live pictures after the recorder went to restart"
log "SysOff restarted the recorder: the prompt had its skin, the restart was told and the link ended"

# ---- 6. Quit -----------------------------------------------------------------------------------------------

step="quitting"
read -r _ quit_x quit_y <<<"$(grep '^quit ' <<<"$layout")"
# The program closes its end of the link before it tells the main window, so the end can still come after the
# restart notice has closed. It then shows the lost link in a notice of its own (one that comes while another
# is shown is dropped), and a click on Quit meanwhile reaches nothing. So a window shown on the way out is
# answered with its default, and once it is gone Quit is pressed again (twice at most).
other_gone() { ! window_shown "$other_id" || ! kill -0 "$prog_pid" 2>/dev/null; }
click_at $((main_x + quit_x)) $((main_y + quit_y))
exited=""
answers=0
deadline=$(($(now_s) + 60))
while [ "$(now_s)" -lt "$deadline" ]; do
  kill -0 "$prog_pid" 2>/dev/null || { exited=1; break; }
  # (Tooltips are lower than any dialog.)
  other=$(list_windows | awk -v main="$main_id" '$1 != main && $5 >= 60 { print; exit }')
  if [ -n "$other" ] && [ "$answers" -lt 2 ]; then
    read -r other_id other_x other_y other_w other_h <<<"$other"
    # Return goes to it once it has the keyboard (a window that closes meanwhile needs no answer).
    keyboard_or_gone() { has_keyboard "$other_id" || other_gone; }
    wait_for 20 keyboard_or_gone || fail "the window (${other_w}x${other_h}) on the way out never took the keyboard"
    xdotool mousemove --sync $((other_x + other_w / 2)) $((other_y + other_h / 2)) key Return 2>/dev/null || true
    answers=$((answers + 1))
    log "answered a window (${other_w}x${other_h}) on the way out with Return"
    wait_for 20 other_gone || fail "the window (${other_w}x${other_h}) on the way out stayed after Return"
    kill -0 "$prog_pid" 2>/dev/null && click_at $((main_x + quit_x)) $((main_y + quit_y))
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
