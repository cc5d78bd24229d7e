#!/usr/bin/env bash
# The remote setup end to end under Xvfb: connects the program to the recorder simulator through the connect
# dialog, opens the remote setup with the RSetup button, goes to the Rec tab (which opens the record option
# page), sets the watermark to the other value through its list popup and presses OK, all with real clicks;
# then the record the simulator keeps must differ from the one it had in exactly that byte.
#
#   setup_test.sh PROGRAM SIMULATOR CHECKER GRABBER OUT.png
#
# The setup frame is found by its size (618 x 546); its controls are clicked at their places in the frame:
# Rec tab (128, 33), the watermark field (542, 98), item i of the list popup opened by a click at (x, y) at
# (x + 1, y + 16 + 21 i), OK (448, 527). OUT.png shows the frame with the popup open. Every wait polls for its
# condition with a generous time-out. On failure it names the step, keeps a screenshot and the logs beside
# OUT.png (setup-failure*), and exits 1.
set -uo pipefail

[ $# -eq 5 ] || { echo "usage: setup_test.sh PROGRAM SIMULATOR CHECKER GRABBER OUT.png" >&2; exit 2; }
program=$1 simulator=$2 checker=$3 grabber=$4 out=$5
for f in "$program" "$simulator" "$checker" "$grabber"; do
  [ -x "$f" ] || { echo "setup_test: $f is not an executable" >&2; exit 2; }
done
program=$(realpath "$program") simulator=$(realpath "$simulator") checker=$(realpath "$checker")
grabber=$(realpath "$grabber")

out_dir=$(dirname "$out")
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
out="$out_dir/$(basename "$out")"
failure_prefix="$out_dir/setup-failure"
rm -f "$out" "$out_dir/setup-typed.png" "$out_dir/setup-output.log" "$failure_prefix".png "$failure_prefix"-*.log

harness_name=setup_test
# shellcheck source=harness.sh
source "$(dirname "$(realpath "$0")")/harness.sh"
harness_init

# The recorder's watermark switch (a byte of the setup record; the list's item index is the stored value).
watermark_offset=645
# The frame's size and its controls' places (frame client coordinates).
frame_w=618 frame_h=546
rec_tab_x=128 rec_tab_y=33
watermark_x=542 watermark_y=98
ok_x=448 ok_y=527

# save_record PATH: the simulator writes the record it keeps; sets updates (the DB_UPDATE_REQs it has had).
save_record() {
  local path=$1 seen line
  seen=$(grep -c "^setup saved $path updates " "$tmp/sim.out")
  sim_command "setup save $path"
  for _ in $(seq 300); do
    line=$(grep "^setup saved $path updates " "$tmp/sim.out" | sed -n "$((seen + 1))p")
    if [ -n "$line" ]; then
      updates=${line##* }
      return 0
    fi
    sleep 0.1
  done
  fail "the simulator did not write its setup record within 30 s"
}

# A window other than the main window and the frame whose top edge lies at Y. Sets popup_id.
find_popup_at() {
  popup_id=$(list_windows | awk -v y="$1" -v main="$main_id" -v frame="$frame_id" \
    '$1 != main && $1 != frame && $3 == y { print $1; exit }')
  [ -n "$popup_id" ]
}

# ---- 1. the program connected to the simulator -------------------------------------------------------------

start_xvfb
# Few small channels: the live view that starts with the connection costs little.
start_simulator --channels 4 --size 176x120 --fps 5
start_program
wait_main_window
connect_through_dialog "$out_dir/setup-typed.png"

step="reading the recorder's setup record"
save_record "$tmp/before.bin"
current=$("$checker" setup-byte "$tmp/before.bin" "$watermark_offset") || fail "cannot read the watermark byte"
current=${current#byte }
# The other item of the Off / On list.
if [ "$current" = 0 ]; then target=1; else target=0; fi
log "the recorder's watermark byte is $current; it is to become $target"

# ---- 2. the setup frame ------------------------------------------------------------------------------------

step="opening the remote setup"
layout=$("$checker" layout "$main_w" "$main_h") || fail "cannot compute the main window's layout"
read -r _ rsetup_x rsetup_y <<<"$(grep '^rsetup ' <<<"$layout")"
want_w=$frame_w want_h=$frame_h
# The log-in may still be on its way when the connect dialog closes: RSetup is pressed again while no frame
# shows (a press while the record is on its way asks for nothing more).
click_until_window $((main_x + rsetup_x)) $((main_y + rsetup_y)) 60 ||
  fail "no setup frame (${frame_w}x${frame_h}) within 60 s of RSetup"
frame_id=$found_id frame_x=$found_x frame_y=$found_y
log "setup frame at ($frame_x, $frame_y)"

step="opening the Rec tab and the watermark list"
click_at $((frame_x + rec_tab_x)) $((frame_y + rec_tab_y))
field_x=$((frame_x + watermark_x)) field_y=$((frame_y + watermark_y))
# The list popup lies below the click point: its top edge one pixel under it. The page may still be on its
# way after the tab's click: the field is clicked again while no popup shows.
popup_id=""
deadline=$(($(now_s) + 30))
while [ -z "$popup_id" ] && [ "$(now_s)" -lt "$deadline" ]; do
  click_at "$field_x" "$field_y"
  for _ in $(seq 50); do
    find_popup_at $((field_y + 1)) && break
    sleep 0.1
  done
done
[ -n "$popup_id" ] || fail "no list popup under the watermark field within 30 s"
grab "$tmp/popup.png" && cp "$tmp/popup.png" "$out"
log "list popup open; screenshot $out"

step="choosing item $target of the list"
click_at $((field_x + 1)) $((field_y + 16 + 21 * target))
closed=""
for _ in $(seq 100); do
  window_shown "$popup_id" || { closed=1; break; }
  sleep 0.1
done
[ -n "$closed" ] || fail "the list popup stayed open 10 s after the choice"

step="pressing OK"
click_at $((frame_x + ok_x)) $((frame_y + ok_y))
closed=""
for _ in $(seq 300); do
  window_shown "$frame_id" || { closed=1; break; }
  kill -0 "$prog_pid" 2>/dev/null || fail "the program ended after OK"
  sleep 0.1
done
[ -n "$closed" ] || fail "the setup frame stayed open 30 s after OK"
log "setup frame closed"

# ---- 3. what the recorder received -------------------------------------------------------------------------

step="waiting for the recorder to store the record"
updates=0
deadline=$(($(now_s) + 30))
while [ "$updates" -lt 1 ] && [ "$(now_s)" -lt "$deadline" ]; do
  save_record "$tmp/after.bin"
  [ "$updates" -ge 1 ] || sleep 0.2
done
[ "$updates" -eq 1 ] || fail "the simulator received $updates setup updates, not one"

step="comparing the records"
"$checker" setup-change "$tmp/before.bin" "$tmp/after.bin" "$watermark_offset" "$target" ||
  fail "the record the simulator received differs in more or other than the watermark byte ($watermark_offset)"
log "the recorder holds the record with exactly the watermark changed ($current -> $target)"
log "passed"
exit 0
