# The shared steps of the program's end-to-end tests, sourced by each test script: the processes (Xvfb, the
# recorder simulator, the program with a fresh home), finding the program's windows by their size, real clicks
# and typing with xdotool, screenshots, and connecting through the connect dialog.
#
# The sourcing script sets before it calls anything here:
#   harness_name   its name for messages ("program_test"; the variant's name added, see below)
#   program simulator checker grabber   absolute paths
#   out_dir        where screenshots and the failure's logs stay
#   failure_prefix the failure's files: PREFIX.png, PREFIX-program.log, PREFIX-sim.log, PREFIX-zr7400.log
# and then calls harness_init. Every wait polls with a generous time-out, so a slow or busy machine only makes
# a test take longer. fail names the step, keeps a screenshot and the logs and exits 1.
#
# ZR_E2E_WINDOW_MANAGER=openbox runs the test under openbox, a new user's desktop, where the window manager stacks,
# places and sizes the program's windows; without it the X server is bare and the program stacks and places
# them itself. A sourcing script names its files and messages with $wm_variant ("-openbox" or nothing), and runs
# the steps only a window manager has (its resize, maximise and move of a window) when under_wm says so.
window_manager=${ZR_E2E_WINDOW_MANAGER:-}
wm_variant=${window_manager:+-$window_manager}
under_wm() { [ -n "$window_manager" ]; }

# Whole seconds on a clock that only runs forward. Every wait and time-out of the tests counts on it, not on
# bash's SECONDS: that follows the wall clock, which a machine may step while a test runs (setting its time
# from the network), so a wait would end at once or run on long after its limit.
now_s() {
  local up
  read -r up _ </proc/uptime && echo "${up%.*}"
}

harness_init() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/zr-e2e-${harness_name}.XXXXXX")
  xvfb_pid="" wm_pid="" sim_pid="" prog_pid=""
  step="setting up"
  started=$(now_s)
  trap harness_cleanup EXIT
  trap 'step="interrupted ($step)"; exit 130' INT TERM
}

# ---- processes ---------------------------------------------------------------------------------------------

stop_group() { # pid: TERM its process group (it leads its own session), then KILL what is left after 5 s
  local pid=$1
  kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

harness_cleanup() {
  [ -z "$prog_pid" ] || stop_group "$prog_pid"
  [ -z "$sim_pid" ] || stop_group "$sim_pid"
  exec 7>&- 2>/dev/null || true
  [ -z "$wm_pid" ] || stop_group "$wm_pid"
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  prog_pid="" sim_pid="" wm_pid="" xvfb_pid=""
  # The program's own output of the last run stays beside the screenshot.
  [ -f "$tmp/program.log" ] && cp "$tmp/program.log" "$out_dir/${harness_name%_test}-output.log"
  rm -rf "$tmp"
}

log() { printf '%s: [%3ds] %s\n' "$harness_name" $(($(now_s) - started)) "$*"; }

fail() {
  echo "$harness_name: FAILED at step \"$step\": $*" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ] && "$grabber" "$failure_prefix.png" 2>/dev/null; then
    echo "$harness_name: the screen at the failure: $failure_prefix.png" >&2
  fi
  if [ -n "${DISPLAY:-}" ] && [ -n "$xvfb_pid" ]; then
    echo "$harness_name: the program's windows:" >&2
    list_windows >&2 || true
  fi
  [ -f "$tmp/program.log" ] && cp "$tmp/program.log" "$failure_prefix-program.log" &&
    { echo "--- the program's output (last lines; all in $failure_prefix-program.log):" >&2;
      tail -n 30 "$tmp/program.log" >&2; }
  [ -f "$tmp/sim.out" ] && cat "$tmp/sim.out" "$tmp/sim.err" >"$failure_prefix-sim.log" 2>/dev/null &&
    { echo "--- the simulator's output (last lines; all in $failure_prefix-sim.log):" >&2;
      tail -n 15 "$failure_prefix-sim.log" >&2; }
  local event_log
  event_log=$(find "$tmp/home" -path '*/Log/zr7400.log' 2>/dev/null | head -n 1)
  [ -n "$event_log" ] && cp "$event_log" "$failure_prefix-zr7400.log" &&
    echo "--- the client event log: $failure_prefix-zr7400.log" >&2
  exit 1
}

# ---- the X screen ------------------------------------------------------------------------------------------

# The program's visible top-level windows, one a line: "ID X Y WIDTH HEIGHT".
list_windows() {
  local id geometry
  for id in $(xdotool search --onlyvisible --class '^zr7400$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
    local X="" Y="" WIDTH="" HEIGHT=""
    eval "$(printf '%s\n' "$geometry" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9-]+$')"
    [ -n "$WIDTH" ] && echo "$id $X $Y $WIDTH $HEIGHT"
  done
}

# The main window: the program's largest visible window, at least 928 x 712. Sets main_{id,x,y,w,h}.
find_main_window() {
  local line best="" best_area=0 area
  while read -r line; do
    set -- $line
    [ "$4" -ge 928 ] && [ "$5" -ge 712 ] || continue
    area=$(($4 * $5))
    if [ "$area" -gt "$best_area" ]; then best=$line best_area=$area; fi
  done < <(list_windows)
  [ -n "$best" ] || return 1
  read -r main_id main_x main_y main_w main_h <<<"$best"
}

# A visible window of exactly want_w x want_h other than the main window; a want_w of N+ takes any width from N
# on (a window as wide as its contents need). Sets found_{id,x,y,w}.
find_window_of_size() {
  local line
  while read -r line; do
    set -- $line
    if { [ "$4" = "$want_w" ] || { [ "${want_w%+}" != "$want_w" ] && [ "$4" -ge "${want_w%+}" ]; }; } &&
      [ "$5" = "$want_h" ] && [ "$1" != "${main_id:-}" ]; then
      found_id=$1 found_x=$2 found_y=$3 found_w=$4
      return 0
    fi
  done < <(list_windows)
  return 1
}

# Whether the window ID is still shown.
window_shown() {
  list_windows | awk -v id="$1" '$1 == id { found = 1 } END { exit !found }'
}

# Waits until window ID (WHAT, for the message) has left the screen.
expect_gone() { # ID WHAT
  gone() { ! window_shown "$1"; }
  wait_for 30 gone "$1" || fail "the $2 stays on the screen"
}

# The main window's control ID, where its layout ($controls, from the main window checker's "controls") puts
# it: sets cx cy (screen).
control_at() { # ID
  local line
  line=$(grep -m 1 "^control $1 " <<<"$controls") || fail "the main window has no control $1"
  set -- $line
  cx=$((main_x + $3)) cy=$((main_y + $4))
}

# Whether window ID has the keyboard (the X input focus): typing goes to it.
has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Waits until window ID (WHAT, for the message) has the keyboard: keys pressed before it has go elsewhere.
wait_keyboard() { # ID WHAT
  wait_for 20 has_keyboard "$1" ||
    fail "the keyboard stays on window $(xdotool getwindowfocus 2>/dev/null), not on $2 ($1)"
}

# Moves the pointer to (X, Y) and waits until it is there (a move to where it already is would wait for a motion
# that never comes).
pointer_to() { # X Y
  local X="" Y=""
  eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^[XY]=[0-9-]+$')"
  [ "$X" = "$1" ] && [ "$Y" = "$2" ] || xdotool mousemove --sync "$1" "$2"
}

# A click, and nothing more: the program takes its input in order, so a next click or key is handled after
# this one; what the click brings (a window, a look, the keyboard) is waited for by the step that needs it.
click_at() { # X Y (screen)
  pointer_to "$1" "$2"
  xdotool click 1
}

grab() { # OUT.png
  "$grabber" "$1" 2>"$tmp/grab.err"
}

# ---- the looks of buttons ---------------------------------------------------------------------------------

# A button's look is the frame of its bitmap strip the skin paints for its state: 0 normal, 1 selected (lit),
# 2 hover, 3 disabled, 4 to 7 the second look's. The resource module beside the program holds the strips.
skin_module() { echo "$(dirname "$program")/MrecRes.res"; }

# The look of button ID of the main window (main_{x,y,w,h}), from its place and strip in the main window's
# layout: sets button_frame (-1 when no frame of its strip shows there: hidden or covered).
button_look() { # ID
  local line
  grab "$tmp/look.png" || return 1
  line=$("$checker" button "$tmp/look.png" "$main_x" "$main_y" "$main_w" "$main_h" "$1" "$(skin_module)") ||
    return 1
  read -r _ button_frame _ _ <<<"$line"
}

# Button ID of the main window shows a look of a button that takes presses (any but the disabled one).
button_enabled() { button_look "$1" && [ "$button_frame" -ge 0 ] && [ "$button_frame" != 3 ]; }

# Waits until button ID of the main window looks enabled: a control that an earlier step disabled, or that
# stays disabled while the program is busy, is pressed only once it shows that it takes the press.
wait_button_enabled() { # ID [SECONDS]
  wait_for "${2:-60}" button_enabled "$1" ||
    fail "button $1 of the main window does not look enabled within ${2:-60} s (it shows frame ${button_frame:-?})"
}

# The look of a strip button of any window whose top left corner lies at (X, Y) on the screen, its frames
# W x H of bitmap STRIP: sets look_frame, the frame most of whose pixels show there (-1 for none), and
# look_percent, that share. A caption drawn over the frame lowers the share; a button of another strip that
# lies there matches less than wholly.
look_at() { # X Y STRIP W H
  local line
  grab "$tmp/look.png" || return 1
  line=$("$checker" look "$tmp/look.png" "$1" "$2" "$(skin_module)" "$3" "$4" "$5") || return 1
  read -r _ look_frame _ look_percent <<<"$line"
}

# The main window's clock (the sourcing script sets mainwin_checker and module): sets clock_time (seconds of
# the day), clock_hms (HH:MM:SS), clock_date (YYYY-MM-DD) and clock_shot_s, the time (now_s) just after the
# screenshot it was read from: reading the screenshot may take a busy machine seconds more.
read_clock() {
  grab "$tmp/clock.png" || return 1
  clock_shot_s=$(now_s)
  local line hh mm ss
  line=$("$mainwin_checker" clock "$tmp/clock.png" "$main_x" "$main_y" "$main_w" "$main_h" "$module" 2>/dev/null) ||
    return 1
  read -r _ clock_hms clock_date <<<"$line"
  IFS=: read -r hh mm ss <<<"$clock_hms"
  clock_time=$((10#$hh * 3600 + 10#$mm * 60 + 10#$ss))
}

# The centre of control ID of the program's dialog template IDD (beside the program), in the dialog's client
# area: "X Y" (nothing when the template lacks it). The sourcing script sets checker (zr_program_check).
template_centre() { # IDD ID
  "$checker" controls "$(dirname "$program")/dialogs/$1.dlg" |
    awk -v id="$2" '$1 == "control" && $2 == id { print $3, $4; exit }'
}

# A child dialog's place in its parent, from its template's POS: "X Y".
template_pos() { # IDD
  awk '$1 == "POS" { print $2, $3; exit }' "$(dirname "$program")/dialogs/$1.dlg"
}

# Waits until the command succeeds, polling every 0.3 s, at most SECONDS seconds; fails when the program ends.
wait_for() { # SECONDS COMMAND...
  local limit=$(($(now_s) + $1))
  shift
  while [ "$(now_s)" -lt "$limit" ]; do
    "$@" && return 0
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
    sleep 0.3
  done
  return 1
}

# Clicks at (X, Y) until a window of want_w x want_h shows, at most SECONDS seconds: a press that comes while
# the program is not ready for it (the log-in still on its way) is simply made again. Sets found_{id,x,y};
# returns 1 when no such window showed.
click_until_window() { # X Y SECONDS
  local deadline=$(($(now_s) + $3))
  found_id=""
  while [ "$(now_s)" -lt "$deadline" ]; do
    click_at "$1" "$2"
    for _ in $(seq 50); do
      find_window_of_size && return 0
      kill -0 "$prog_pid" 2>/dev/null || fail "the program ended"
      sleep 0.1
    done
  done
  return 1
}

# Closes the notice box (408 x 136) found at found_{id,x,y} (or the one given) with its one button (100 x 27 at
# (154, 104): OK or Cancel) and waits until the box has gone.
close_notice() { # [ID X Y]
  local notice_id=${1:-$found_id}
  click_at $((${2:-$found_x} + 204)) $((${3:-$found_y} + 117))
  notice_gone() { ! window_shown "$notice_id"; }
  wait_for 20 notice_gone || fail "the notice stayed after its button"
}

# ---- 1. Xvfb, the simulator, the program -------------------------------------------------------------------

start_xvfb() {
  step="starting Xvfb"
  export XAUTHORITY="$tmp/Xauthority"
  touch "$XAUTHORITY"
  local display="" first n
  # A free display from a spread-out start, so tests that run at the same time rarely try the same one; Xvfb
  # refuses a taken display (lock file), and our own cookie keeps us from talking to another test's server.
  first=$((300 + (RANDOM % 500)))
  for n in $(seq "$first" 899) $(seq 300 $((first - 1))); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    xauth -q -f "$XAUTHORITY" add ":$n" . "$(mcookie)" 2>/dev/null
    Xvfb ":$n" -screen 0 1280x800x24 -auth "$XAUTHORITY" -nolisten tcp -noreset >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 150); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then display=":$n"; break; fi
      sleep 0.1
    done
    [ -n "$display" ] && break
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  [ -n "$display" ] || { cat "$tmp/xvfb.log" >&2; fail "no display could be started"; }
  export DISPLAY=$display
  export XDG_RUNTIME_DIR="$tmp/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  log "Xvfb on $DISPLAY"
  ! under_wm || start_window_manager
}

# The window manager, with its own home (its settings and cache) and its default settings: a click on a window
# focuses and raises it, as on a new user's desktop.
start_window_manager() {
  step="starting the window manager"
  [ "$window_manager" = openbox ] || fail "unknown window manager \"$window_manager\" (ZR_E2E_WINDOW_MANAGER)"
  command -v openbox >/dev/null || fail "openbox is not installed (scripts/packages.txt lists it)"
  mkdir -p "$tmp/wm-home"
  HOME="$tmp/wm-home" XDG_CONFIG_HOME="$tmp/wm-home/config" XDG_CACHE_HOME="$tmp/wm-home/cache" \
    setsid openbox --sm-disable >"$tmp/wm.log" 2>&1 &
  wm_pid=$!
  # EWMH: the manager names a window of its own on the root window once it runs.
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for_wm() {
    local _
    for _ in $(seq 150); do
      wm_running && return 0
      kill -0 "$wm_pid" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  wait_for_wm || { cat "$tmp/wm.log" >&2; fail "openbox did not start"; }
  log "openbox manages the screen"
}

# ---- the window manager's own actions ----------------------------------------------------------------------

# The window's id in the form the X properties use.
hex_id() { printf '0x%x' "$1"; }

# The program's managed windows from the bottom of the window manager's stacking up, one id (hex) a line.
wm_stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/^.*# //p' | tr -d ' ' | tr ',' '\n'
}

# Whether window A lies above window B: in the window manager's stacking when one runs, else in the X server's
# order of the root window's children (xwininfo lists them from the top).
stacked_above() { # A B
  local a b order
  a=$(hex_id "$1") b=$(hex_id "$2")
  if under_wm; then
    order=$(wm_stacking | tac)
  else
    order=$(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }')
  fi
  awk -v a="$a" -v b="$b" '$1 == a { print "above"; exit } $1 == b { exit }' <<<"$order" | grep -q above
}

# The window manager sizes, moves or maximises a window: its own resize (as xdotool asks it), its move, and a
# maximise asked of it as a pager or wmctrl asks (an EWMH request).
wm_resize() { xdotool windowsize "$1" "$2" "$3"; } # ID W H
wm_move() { xdotool windowmove "$1" "$2" "$3"; }   # ID X Y
wm_maximise() { "$checker" wm-state "$1" add _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ; }

# A click on the owner at (X, Y) while the owned window OWNED shows: the owned window stays shown and above its
# owner OWNER (the window manager raises the owner it focuses; an owned window goes up with it). The owned
# window carries a title, so that a window manager's window list names it.
click_owner() { # OWNED OWNER X Y WHAT
  local what=$5
  [ -n "$(xdotool getwindowname "$1" 2>/dev/null)" ] || fail "$what has no title"
  click_at "$3" "$4"
  above() { window_shown "$1" && stacked_above "$1" "$2"; }
  wait_for 5 above "$1" "$2" || fail "$what went behind its owner (or away) after a click on the owner"
  log "a click on the owner left $what above it"
}

# start_simulator ARGS...: the simulator with these options; its standard input is a pipe the script writes
# to with sim_command. Sets host, port, user, password.
start_simulator() {
  step="starting the simulator"
  mkfifo "$tmp/sim.in"
  setsid "$simulator" --port 0 "$@" <"$tmp/sim.in" >"$tmp/sim.out" 2>"$tmp/sim.err" &
  sim_pid=$!
  # Held open for writing (read-write: opening never blocks), so the simulator's input stays open.
  exec 7<>"$tmp/sim.in"
  local listen="" account=""
  for _ in $(seq 600); do
    listen=$(grep -m 1 '^recorder-sim listening on ' "$tmp/sim.out" 2>/dev/null)
    account=$(grep -m 1 '^account: ' "$tmp/sim.out" 2>/dev/null)
    [ -n "$listen" ] && [ -n "$account" ] && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$listen" ] && [ -n "$account" ] || fail "the simulator did not report its port within 60 s"
  # "recorder-sim listening on 127.0.0.1:PORT" and "account: USER / PASSWORD"
  local endpoint=${listen##* }
  host=${endpoint%:*}
  port=${endpoint##*:}
  account=${account#account: }
  user=${account%% / *}
  password=${account##* / }
  [[ "$port" =~ ^[0-9]+$ ]] && [ -n "$host" ] && [ -n "$user" ] && [ -n "$password" ] ||
    fail "cannot read the simulator's address and account from: $listen / $account"
  log "simulator on $host:$port, account $user"
}

# sim_command LINE: one line to the simulator's input.
sim_command() {
  printf '%s\n' "$1" >&7 || fail "cannot write to the simulator's input"
}

# Starts the program with the test's home (a restart keeps the home and adds to the output log). Sets prog_pid.
# A test may set program_wrapper to a command (and its arguments) that runs the program (the last argument it
# is given) in a setting of its own, ending with an exec of it: prog_pid stays the program's.
program_wrapper=()
start_program() {
  step="starting the program"
  mkdir -p "$tmp/home" "$tmp/config"
  # A fresh home and config folder: no registry, no storage folders, no connection history.
  (cd "$tmp/home" &&
    exec env HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
      QT_QPA_PLATFORM=xcb setsid "${program_wrapper[@]}" "$program" >>"$tmp/program.log" 2>&1 7>&-) &
  prog_pid=$!
}

# ---- 2. the connect dialog ---------------------------------------------------------------------------------

wait_main_window() {
  step="waiting for the main window"
  main_id=""
  for _ in $(seq 600); do
    find_main_window && break
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended at start"
    sleep 0.1
  done
  [ -n "$main_id" ] || fail "no main window within 60 s"
  log "main window ${main_w}x${main_h} at ($main_x, $main_y)"
}

# The connect dialog's size and the centres of its controls in its client area, from its template beside the
# program: sets want_w want_h and address_, port_, modify_, user_, password_, ok_ X and Y (a caller that declares
# them local keeps them local).
read_connect_dialog_template() {
  local template controls v
  template="$(dirname "$program")/dialogs/105.dlg" # the connect dialog, read by the program from beside it
  [ -f "$template" ] || fail "no connect dialog template at $template"
  step="reading the connect dialog's template"
  controls=$("$checker" controls "$template") || fail "cannot read $template"
  read -r _ want_w want_h <<<"$(grep '^size ' <<<"$controls")"
  control_centre() { # ID -> "X Y" in the dialog's client area (nothing when the template lacks it)
    grep -m 1 "^control $1 " <<<"$controls" | awk '{ print $3, $4 }'
  }
  # The connect dialog's controls: address 380, port 383, Modify 386, user ID 381, password 382, OK (IDOK = 1).
  read -r address_x address_y <<<"$(control_centre 380)"
  read -r port_x port_y <<<"$(control_centre 383)"
  read -r modify_x modify_y <<<"$(control_centre 386)"
  read -r user_x user_y <<<"$(control_centre 381)"
  read -r password_x password_y <<<"$(control_centre 382)"
  read -r ok_x ok_y <<<"$(control_centre 1)"
  for v in want_w want_h address_x address_y port_x port_y modify_x modify_y user_x user_y password_x \
    password_y ok_x ok_y; do
    [[ "${!v:-}" =~ ^[0-9]+$ ]] || fail "the template $template lacks a control or its size ($v)"
  done
}

# Waits (60 s at most) for the connect dialog, whose size and control centres read_connect_dialog_template
# sets, and takes its place once it has settled: sets dlg_id dlg_x dlg_y (and found_{id,x,y}).
find_connect_dialog() {
  read_connect_dialog_template
  # Its place is taken once it is drawn there (its start-up centres it on the monitor): its OK button (strip
  # 2009, 100 x 27 at its template's place) shows where the window lies.
  local ok_left=$((ok_x - 50)) ok_top=$((ok_y - 13))
  connect_dialog_drawn() {
    find_window_of_size && look_at $((found_x + ok_left)) $((found_y + ok_top)) 2009 100 27 && [ "$look_frame" -ge 0 ]
  }
  wait_for 60 connect_dialog_drawn || fail "no connect dialog (${want_w}x${want_h}) drawn within 60 s"
  dlg_id=$found_id dlg_x=$found_x dlg_y=$found_y
  log "connect dialog at ($dlg_x, $dlg_y)"
}

# Types the simulator's address, port and account into the connect dialog with real input and presses OK;
# returns when the dialog has closed. TYPED.png (unless empty) keeps the typed fields. With "password" only the
# password is typed: the dialog remembers the rest from the last connection.
connect_through_dialog() { # TYPED.png [password]
  local typed=$1 fields=${2:-all}
  local address_x address_y port_x port_y modify_x modify_y user_x user_y password_x password_y ok_x ok_y
  local dlg_id dlg_x dlg_y
  step="waiting for the connect dialog"
  find_connect_dialog

  # A click on the main window behind the dialog (disabled while the dialog runs) leaves the dialog above it,
  # and the dialog takes the typing that follows.
  if [ -n "${main_id:-}" ]; then
    step="a click on the main window behind the connect dialog"
    click_owner "$dlg_id" "$main_id" $((main_x + 80)) $((main_y + main_h - 80)) "the connect dialog"
  fi

  step="typing into the connect dialog"
  type_into() { # X Y TEXT: click into the edit field at (X, Y) of the dialog and type once it has the keyboard
    click_at $((dlg_x + $1)) $((dlg_y + $2))
    wait_keyboard "$dlg_id" "the connect dialog"
    xdotool type --delay 40 -- "$3"
  }
  if [ "$fields" != password ]; then
    type_into "$address_x" "$address_y" "$host"
    # The port field takes input only after Modify (it shows the default port otherwise).
    click_at $((dlg_x + modify_x)) $((dlg_y + modify_y))
    type_into "$port_x" "$port_y" "$port"
    type_into "$user_x" "$user_y" "$user"
  fi
  type_into "$password_x" "$password_y" "$password"
  [ -z "$typed" ] || { grab "$tmp/typed.png" && cp "$tmp/typed.png" "$typed"; }
  click_at $((dlg_x + ok_x)) $((dlg_y + ok_y))

  step="waiting for the connect dialog to close"
  local closed=""
  for _ in $(seq 300); do
    window_shown "$dlg_id" || { closed=1; break; }
    kill -0 "$prog_pid" 2>/dev/null || fail "the program ended after OK"
    sleep 0.1
  done
  [ -n "$closed" ] || fail "the connect dialog stayed open 30 s after OK${typed:+ (the typed fields: $typed)}"
  log "connect dialog closed"
}
