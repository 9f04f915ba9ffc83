# The start the hall's test scripts share, sourced once src, build and shots are set: the helpers
# of x_session.sh, a network namespace of its own, a temporary home for the hall, scripts/run
# started over the build on a virtual display and ended however the script ends, a failure that
# shows the logs, the login dialog found, and the hall closed with its close button.

source "$src/testing/demo/x_session.sh"

step=0
tmp=
run_pid=
export LANG=C.UTF-8
# The hall's display is the one scripts/run starts, never the caller's.
unset DISPLAY

# Run as root, runs the script again in a network namespace of its own (unshare), so that its
# hall's window title and its loopback ports meet no other hall or test on the machine. $1 names
# the variable that marks the second run; the script's arguments follow.
#
# Each namespace has its own abstract X sockets, so every such test's Xvfb takes display 0; the
# display's file socket and the keymap Xvfb compiles at start (/var/lib/xkb/server-0.xkm) would
# then be one file for all of them, and a server reading another's half-written keymap dies
# ("Failed to compile keymap"). So the namespace also gets its own empty copies of both folders.
isolate_network() {
  local mark=$1
  shift
  if [ -n "${!mark:-}" ] || [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null ||
     ! command -v ip >/dev/null; then
    return 0
  fi
  export "$mark=1"
  if unshare -n -m true 2>/dev/null; then
    exec unshare -n -m bash -c '
      set -e
      ip link set lo up
      mkdir -p -m 1777 /tmp/.X11-unix
      mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix
      if [ -d /var/lib/xkb ]; then mount -t tmpfs -o mode=755 tmpfs /var/lib/xkb; fi
      exec bash "$0" "$@"' "$0" "$@"
  elif unshare -n true 2>/dev/null; then
    exec unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
  fi
  unset "$mark"
}

# Fails at once when one of the programs named is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup --deps)"; exit 1; }
  done
}

# The screenshot folder, emptied of an earlier run's pictures.
clear_shots() {
  mkdir -p "$shots"
  rm -f "$shots"/*.png
}

# A fresh temporary home, /tmp/$1.XXXXXX, in tmp: the program folder (a name with a space and
# Chinese) in folder, scripts/run's work folder in work. Saved accounts and the single-instance
# lock stay in it.
make_home() {
  tmp=$(mktemp -d "/tmp/$1.XXXXXX")
  folder="$tmp/程序 大厅"
  work="$tmp/run"
  export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" HOME="$tmp"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Starts scripts/run over the build on a virtual display of its own, with the home's folders and
# the options given; its output in $tmp/run.out, its pid in run_pid. The work folder of a run
# before (a script may start several over one home) goes first: scripts/run empties it only once
# it is under way, and a wait could meanwhile take that run's display number or logs for this one's.
start_run() {
  rm -rf "$work"
  bash "$src/scripts/run" --xvfb "$@" --no-build --build "$build" --folder "$folder" \
    --work "$work" >"$tmp/run.out" 2>&1 &
  run_pid=$!
}
# DISPLAY for the virtual display scripts/run started.
use_run_display() { export DISPLAY=":$(tr -dc 0-9 < "$work/xvfb.display")"; }

# The hall started as the README starts it (scripts/run with the demo servers and the hall, and
# the options given), on its display once the servers are up.
start_hall_run() {
  start_run "$@"
  wait_for 60 grep -qs '[0-9]' "$work/xvfb.display" || fail "no virtual display"
  use_run_display
  wait_for 60 has_line "$tmp/run.out" "account" || fail "the servers did not start"
}

# Ends scripts/run, and with it everything it started, when it still runs.
stop_run() {
  if [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null; then
    kill "$run_pid" 2>/dev/null || true
    wait "$run_pid" 2>/dev/null || true
  fi
  run_pid=
}
# What a run leaves, however the script ends: scripts/run and the temporary home.
end_run() {
  stop_run
  [ -z "$tmp" ] || rm -rf "$tmp"
  tmp=
}
trap end_run EXIT

# Ends the script as failed: the message, a screenshot, the end of each file in fail_logs (without
# the hex dumps of gate frames), then what failure_details prints (a script may define its own).
fail_logs=()
failure_details() { :; }
fail() {
  echo "FAIL: $*"
  shot "failure" || true
  local f
  for f in "${fail_logs[@]}"; do
    [ -f "$f" ] && { echo "--- $f"; grep -v '>>>>\|^,appid' "$f" | tail -25; }
  done
  failure_details
  exit 1
}

# Waits for the hall's main window and the login dialog over it, drawn (its orange login button):
# their ids and places in main, main_x, main_y and login, login_x, login_y. $1: the seconds the
# main window may take (60 when not given).
wait_login() {
  wait_for "${1:-60}" find_window tarvix "休闲游zeb" 600x800 || fail "no main window"
  main=$win main_x=$win_x main_y=$win_y
  wait_for 60 find_window tarvix "" 440x370 || fail "no login dialog"
  login=$win login_x=$win_x login_y=$win_y
  wait_for 30 pixel_is $((login_x + 261)) $((login_y + 294)) orange ||
    fail "the login dialog is not drawn"
}

# Presses the hall's close button and answers the confirmation 是 (screenshot $1 of the
# confirmation when named).
confirm_close() {
  click $((main_x + 579)) $((main_y + 18))
  wait_for 30 find_window tarvix "" 360x190 || fail "no confirmation"
  local confirm_x=$win_x confirm_y=$win_y
  wait_for 30 pixel_is $((confirm_x + 123)) $((confirm_y + 160)) blue ||
    fail "the confirmation is not drawn"
  [ -z "${1:-}" ] || shot "$1"
  click $((confirm_x + 123)) $((confirm_y + 160))
}
# Closes the hall with its close button and the confirmation (screenshot $1 of the confirmation
# when named): scripts/run then ends normally with the hall.
close_hall() {
  confirm_close "$@"
  wait_for 60 bash -c "! kill -0 $run_pid 2>/dev/null" || fail "scripts/run did not end with the hall"
  local status=0
  wait "$run_pid" || status=$?
  run_pid=
  [ "$status" -eq 0 ] || fail "scripts/run ended with $status"
  has_line "$tmp/run.out" "the hall has ended (0)" || fail "the hall did not end normally"
}
