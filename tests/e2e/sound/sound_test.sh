#!/usr/bin/env bash
# The program's sound end to end under Xvfb, through the real ALSA library and with no sound card, with real
# input events. The program's fresh home holds an asoundrc that makes ALSA's default device the file plugin
# over a clock device (libasound_module_pcm_zrclock.so, which keeps a card's time): what the program plays is
# written to played.raw (each stream the program opens to its own file: played.raw, played.raw.0001, ...) and
# what it captures is read from microphone.raw. The simulator writes the sound of the talk it receives to
# speaker.raw. The checks compare these sounds with the simulator's tones (channel n sounds 201 + 100 x n Hz)
# and with the microphone's bursts: their frequency, and runs without breaks. One scenario per run:
#
#   live      connected, the Audio button turns the recorder's sound on: the listened channel 1 is heard;
#             SelAudio switches to channel 2; Sound (mute) and the volume slider, with no mixer on the
#             machine, change the buttons' looks only, with no notice and no break in the sound (but the
#             player's own fresh start when sound reached it late); Mike starts
#             talk and the microphone's bursts reach the recorder, Mike again stops it.
#   playback  remote playback from the search frame at speed 1 is heard (channel 1); after Stop, the local
#             player plays a downloaded set with sound and it is heard.
#
#   sound_test.sh SCENARIO PROGRAM SIMULATOR SOUND_CHECKER CLOCK_DEVICE MAINWIN_CHECKER SEARCH_CHECKER
#                 LOCAL_CHECKER MAKESET PROGRAM_CHECKER GRABBER OUT_DIR
#
# Every wait polls with a generous time-out; a check of the sound is repeated until it passes (the files grow
# at the pace of the sound) or a minute has gone. On failure it names the step, keeps a screenshot, the logs and the sound files in OUT_DIR
# (sound-SCENARIO-failure*) and exits 1.
set -uo pipefail

[ $# -eq 12 ] || {
  echo "usage: sound_test.sh SCENARIO PROGRAM SIMULATOR SOUND_CHECKER CLOCK_DEVICE MAINWIN_CHECKER SEARCH_CHECKER LOCAL_CHECKER MAKESET PROGRAM_CHECKER GRABBER OUT_DIR" >&2
  exit 2
}
scenario=$1 program=$2 simulator=$3 sound_checker=$4 clock_device=$5 mainwin_checker=$6 search_checker=$7
local_checker=$8 makeset=$9 checker=${10} grabber=${11} out_dir=${12}
case "$scenario" in live | playback) ;; *) echo "unknown scenario $scenario" >&2; exit 2 ;; esac
for f in "$program" "$simulator" "$sound_checker" "$mainwin_checker" "$search_checker" "$local_checker" \
  "$makeset" "$checker" "$grabber"; do
  [ -x "$f" ] || { echo "sound_test: $f is not an executable" >&2; exit 2; }
done
[ -f "$clock_device" ] || { echo "sound_test: no clock device at $clock_device" >&2; exit 2; }
program=$(realpath "$program") simulator=$(realpath "$simulator") sound_checker=$(realpath "$sound_checker")
clock_device=$(realpath "$clock_device") mainwin_checker=$(realpath "$mainwin_checker")
search_checker=$(realpath "$search_checker") local_checker=$(realpath "$local_checker")
makeset=$(realpath "$makeset") checker=$(realpath "$checker") grabber=$(realpath "$grabber")
dialogs="$(dirname "$program")/dialogs"
module="$(dirname "$program")/MrecRes.res"
[ -d "$dialogs" ] && [ -f "$module" ] || { echo "sound_test: no dialogs or module beside $program" >&2; exit 2; }
mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
failure_prefix="$out_dir/sound-$scenario-failure"
rm -rf "$failure_prefix".png "$failure_prefix"-*.log "$failure_prefix"-sound

harness_name="sound_test_$scenario"
# shellcheck source=../program/harness.sh
source "$(dirname "$(realpath "$0")")/../program/harness.sh"
harness_init

# A failure keeps the sound files too.
fail_with_sound() {
  [ -d "${sound:-}" ] && cp -r "$sound" "$failure_prefix-sound" && echo "--- the sound files: $failure_prefix-sound" >&2
  fail "$@"
}

# ---- the sound device ----------------------------------------------------------------------------------------

sound="$tmp/sound"
mkdir -p "$sound" "$tmp/home"
# The microphone: bursts of 950 Hz, 300 ms on and 170 ms off (a period unlike the program's 500 ms capture
# buffers, so that a piece lost at a buffer's end shows), longer than any talk of the test.
"$sound_checker" bursts "$sound/microphone.raw" 60 950 300 170 || fail "cannot write the microphone's sound"
cat >"$tmp/home/.asoundrc" <<EOF
pcm_type.zrclock { lib "$clock_device" }
pcm.!default {
  type asym
  playback.pcm { type file; slave.pcm { type zrclock }; file "$sound/played.raw"; format "raw"; truncate false }
  capture.pcm {
    type file
    slave.pcm { type zrclock }
    file "$sound/captured.raw"
    infile "$sound/microphone.raw"
    format "raw"
    truncate false
  }
}
EOF

# The file of the program's stream N (0 the first it opened).
stream_file() { if [ "$1" = 0 ]; then echo "$sound/played.raw"; else printf '%s/played.raw.%04d\n' "$sound" "$1"; fi; }
# Seconds of sound in a file (8 kHz, 16 bits): 0 while it does not exist.
seconds_of() { local n; n=$(stat -c %s "$1" 2>/dev/null || echo 0); echo $((n / 16000)); }

# Waits until the check ARGS... (a sub-command of the sound checker on FILE) passes; fails with what the file
# holds when it has not passed within a minute.
expect_sound() { # WHAT FILE CHECK ARGS...
  local what=$1 file=$2 check=$3
  shift 3
  step="$what"
  passes() { "$sound_checker" "$check" "$file" "$@" >"$tmp/runs.txt" 2>&1; }
  wait_for 60 passes "$@" ||
    { cat "$tmp/runs.txt" >&2; fail_with_sound "$(basename "$file") does not pass: $check $*"; }
  log "$what: $(tail -n 1 "$tmp/runs.txt") in $(basename "$file")"
  grep '^a fresh start' "$tmp/runs.txt" | while read -r line; do log "  with $line"; done
}

# ---- the main window ---------------------------------------------------------------------------------------

click_main() { # ID: a button of the main window's layout or of the sound controls'
  local x y
  read -r _ _ x y < <(grep -m 1 "^button $1 " <<<"$layout") || fail "no button $1 in the main window's layout"
  click_at $((main_x + x)) $((main_y + y))
}
# The pointer off every control, so that no button shows its hover look.
park_pointer() { pointer_to $((main_x + main_w / 2)) $((main_y + main_h / 2)); }
# The frame button ID shows: sets frame.
read_button() {
  park_pointer
  grab "$tmp/shot.png" || return 1
  frame=$("$sound_checker" button "$tmp/shot.png" "$main_x" "$main_y" "$1" "$module") || return 1
  frame=${frame#frame }
}
button_shows() { read_button "$1" && [ "$frame" = "$2" ]; }
# The notice box (408 x 136), whatever it says.
notice_shown() { want_w=408 want_h=136 find_window_of_size; }

start_xvfb
export TZ=UTC

case "$scenario" in
live)
  start_simulator --channels 4 --size 352x240 --fps 5 --threads 2 --log-requests --talk-file "$sound/speaker.raw"
  ;;
playback)
  # The recorder's clock at 2026-03-15 14:00 UTC, so that its catalogue (three days up to then) is the same at
  # every run; a set of 2024-03-14 12:00:00 to 12:00:59 with sound in the home's storage root.
  recorder_now=$(date -u -d "2026-03-15 14:00:00" +%s)
  start_simulator --channels 4 --size 352x240 --fps 5 --threads 2 --time-offset $((recorder_now - $(date -u +%s))) \
    --log-requests --print-catalog
  step="reading the simulator's catalogue"
  wait_for 30 grep -q '^catalog [0-9]* segments' "$tmp/sim.out" || fail "the simulator printed no catalogue"
  grep -E '^(segment|catalog) ' "$tmp/sim.out" >"$tmp/catalog.txt"
  step="downloading the set"
  QT_QPA_PLATFORM=offscreen "$makeset" "$tmp/home/ZR7400" e2e "$(date -u -d '2024-03-14 12:00:00' +%s)" 60 4 2 \
    sound >"$tmp/makeset.out" 2>&1 || { cat "$tmp/makeset.out" >&2; fail "the set could not be downloaded"; }
  ;;
esac
start_program
wait_main_window
layout=$("$mainwin_checker" layout "$main_w" "$main_h" && "$sound_checker" layout "$main_w" "$main_h") ||
  fail "cannot compute the main window's layout"
connect_through_dialog ""
step="live view"
# Live view opens the program's first sound stream (silent until the recorder sends sound).
wait_for 45 test -e "$(stream_file 0)" || fail "no sound stream opened for live view"

case "$scenario" in
live)
  step="the Audio button"
  click_main 379
  wait_for 20 grep -q '^request AUDIO_ONOFF_REQ ' "$tmp/sim.out" || fail "Audio sent no AUDIO_ONOFF_REQ"
  expect_sound "the recorder's live sound of channel 1" "$(stream_file 0)" tone 301 3 0

  step="SelAudio"
  pressed=$(seconds_of "$(stream_file 0)")
  click_main 368
  # What was already on its way plays out first.
  expect_sound "SelAudio: channel 2 is heard" "$(stream_file 0)" switch 301 401 3 "$pressed"

  step="Sound without a mixer"
  wait_for 10 button_shows 366 0 || fail "the Sound button shows frame $frame, not its normal look"
  before=$(seconds_of "$(stream_file 0)")
  click_main 366
  wait_for 10 button_shows 366 4 || fail "after Sound the button shows frame $frame, not its muted look"
  # Two seconds with the muted look: a mute that wrote silence would show as a long silence, one that held
  # the sound back as a device that stops playing.
  muted=$(seconds_of "$(stream_file 0)")
  sound_goes_on() { [ "$(seconds_of "$(stream_file 0)")" -ge $((muted + 2)) ]; }
  wait_for 20 sound_goes_on || fail_with_sound "the sound stopped while the Sound button showed its muted look"
  click_main 366
  wait_for 10 button_shows 366 0 || fail "after Sound again the button shows frame $frame, not its normal look"
  step="the volume slider without a mixer"
  read -r _ _ left top right bottom < <(grep '^slider 421 ' <<<"$layout")
  y=$((main_y + (top + bottom) / 2))
  xdotool mousemove --sync $((main_x + left + 3)) "$y" mousedown 1
  xdotool mousemove --sync $((main_x + (left + right) / 2)) "$y"
  xdotool mousemove --sync $((main_x + right - 3)) "$y" mouseup 1
  # With no mixer nothing is muted: the sound goes on through all of it and what was on its way meanwhile.
  # The one break allowed is the live player's fresh start when sound reached it late (a machine under
  # load): its lead-in of silence, half a run to a run of the player (0.26 to 0.52 s at the default
  # setting), far shorter than the two muted seconds above.
  after=$(seconds_of "$(stream_file 0)")
  expect_sound "the sound through Sound and the volume slider" "$(stream_file 0)" through 401 "$before" \
    $((after + 3)) 0.6
  # Seconds of sound have played since the slider: a notice about the missing mixer would show by now.
  ! notice_shown || fail "a notice showed after Sound and the volume slider"

  step="Mike"
  click_main 376
  wait_for 20 grep -q '^request A_LISTEN_REQ ' "$tmp/sim.out" || fail "Mike sent no A_LISTEN_REQ"
  wait_for 20 button_shows 376 1 || fail "the Mike button shows frame $frame, not its talking look"
  expect_sound "the talk reaching the recorder" "$sound/speaker.raw" bursts-of 950 300 170 8
  step="Mike again"
  click_main 376
  wait_for 20 grep -q '^request A_LISTEN_STOP_REQ ' "$tmp/sim.out" || fail "Mike sent no A_LISTEN_STOP_REQ"
  wait_for 20 button_shows 376 0 || fail "after talk the Mike button shows frame $frame, not its normal look"
  ;;

playback)
  click_frame() { click_at $((frame_x + $1)) $((frame_y + $2)); }
  click_view() { click_frame $((197 + $1)) $((83 + $2)); } # the frames' views lie at (197, 83)
  # The screen with the pointer on the frame's border, off every control.
  view_shot() { pointer_to $((frame_x + 5)) $((frame_y + 300)) && grab "$tmp/view.png"; }
  step="the search frame"
  read -r _ _ x y < <(grep -m 1 '^button 361 ' <<<"$layout")
  want_w=618 want_h=546
  click_until_window $((main_x + x)) $((main_y + y)) 60 || fail "no search frame (618x546) within 60 s of Search"
  frame_x=$found_x frame_y=$found_y
  step="the Search menu's calendar"
  click_frame 57 33
  click_frame 101 172
  # It opens on the month of the last recording, March 2026; the 14th is the last full day recorded.
  march_marks_14() {
    view_shot && "$search_checker" calendar "$tmp/view.png" $((frame_x + 197)) $((frame_y + 83)) \
      "$(date -u -d 2026-03-01 +%w)" 31 "$module" | grep -qE '^marked( [0-9]+)* 14( |$)'
  }
  wait_for 30 march_marks_14 || fail "no calendar of March 2026 with the 14th marked"
  step="the day view of the 14th"
  c=$(($(date -u -d 2026-03-01 +%w) + 13))
  click_view $((4 + 57 * (c % 7) + 26)) $((107 + 30 * (c / 7) + 12))
  day_shows_catalogue() {
    view_shot && "$search_checker" daybars "$tmp/view.png" $((frame_x + 197)) $((frame_y + 83)) "$module" \
      "$tmp/catalog.txt" "$(date -u -d 2026-03-14 +%s)" >/dev/null
  }
  wait_for 30 day_shows_catalogue || fail "the day view of 2026-03-14 does not show the recordings"
  step="Play from 08:30:00"
  click_view $((113 + (8 * 3600 + 30 * 60) / 300)) 200
  click_view 352 407
  wait_for 30 grep -q '^request PLAY_ON_REQ ' "$tmp/sim.out" || fail "Play sent no PLAY_ON_REQ"
  # Remote playback plays its sound on a stream of its own.
  expect_sound "remote playback's sound at speed 1, channel 1" "$(stream_file 1)" tone 301 3 0

  step="Stop"
  click_main 345
  wait_for 30 grep -q '^request RPLAY_STOP ' "$tmp/sim.out" || fail "Stop sent no RPLAY_STOP"
  step="the local search"
  click_main 363
  want_w=618 want_h=546
  wait_for 30 find_window_of_size || fail "no local search frame (618x546) within 30 s"
  frame_x=$found_x frame_y=$found_y
  step="the local calendar"
  read -r x y <<<"$(template_centre 131 452)"
  click_frame $((14 + x)) $((74 + y)) # the menu lies at (14, 74)
  march_2024_marks_14() {
    view_shot && [ "$("$local_checker" calendar "$tmp/view.png" $((frame_x + 197)) $((frame_y + 83)) 2024 3)" = \
      "marked 14" ]
  }
  wait_for 30 march_2024_marks_14 || fail "no local calendar of March 2024 with the set's day marked"
  step="the local day view"
  read -r _ x y <<<"$("$local_checker" day-button 2024 3 14)"
  click_view "$x" "$y"
  set_bars() {
    view_shot && [ "$("$local_checker" day-bars "$tmp/view.png" $((frame_x + 197)) $((frame_y + 83)) 43200 \
      43259)" = "bars 1 2 3 4" ]
  }
  wait_for 30 set_bars || fail "the local day view does not show the set's bars"
  step="local Play from 12:00:20"
  read -r _ x <<<"$("$local_checker" day-x $((12 * 3600 + 20)))"
  click_view "$x" 80
  read -r x y <<<"$(template_centre 136 482)"
  click_view "$x" "$y"
  # Live view's stream (0) and remote playback's (1) came before the local player's.
  expect_sound "the local player's sound, channel 1" "$(stream_file 2)" tone 301 3 0
  ;;
esac

step="the program's output"
grep -q 'ALSA' "$tmp/program.log" && { tail -n 20 "$tmp/program.log" >&2; fail "the program printed ALSA's complaints"; }
log "passed"
exit 0
