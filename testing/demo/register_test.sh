#!/usr/bin/env bash
# A new user registers from the real login dialog of the hall started as the README starts it
# (scripts/run on a virtual display of its own, with no window manager), and types on without a
# click once the register dialog and its "注册完成" box have closed:
#   - each dialog is transient for its owner (WM_TRANSIENT_FOR): the login dialog for the main
#     window, the register dialog for the login dialog, the box for the register dialog;
#   - each window that opens has the keyboard, and each one that closes hands it back to its
#     owner: the box is answered with Enter, and keys typed at no window in particular then reach
#     the login dialog's focused control and carry the login that follows.
# The captcha's answer is read from the demo gate's log, which prints every captcha it gives out.
#
#   register_test.sh <source folder> <build folder> [<screenshot folder>]
#
# Screenshots of the screen and of each dialog go to the screenshot folder (default
# <build>/register_shots). Every wait is for a condition, each bounded. Run as root it takes a
# network namespace of its own, as the whole-hall test does.
set -euo pipefail

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shots=${3:-$build/register_shots}

if [ -z "${REGISTER_ISOLATED:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null &&
   command -v ip >/dev/null && unshare -n true 2>/dev/null; then
  export REGISTER_ISOLATED=1
  exec unshare -n bash -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
fi

for tool in xdotool xprop import convert Xvfb nginx curl; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup --deps)"; exit 1; }
done

tmp=$(mktemp -d /tmp/register.XXXXXX)
folder="$tmp/程序 大厅"
work="$tmp/run"
mkdir -p "$shots" "$tmp/config" "$tmp/runtime"
rm -f "$shots"/*.png
chmod 700 "$tmp/runtime"
export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" HOME="$tmp"
export TARVIX_LOG_LEVEL=1
export LANG=C.UTF-8
unset DISPLAY

run_pid=
cleanup() {
  if [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null; then
    kill "$run_pid" 2>/dev/null || true
    wait "$run_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

step=0
fail() {
  echo "FAIL: $*"
  shot "failure" || true
  for f in "$work/hall.log" "$work/gate.log" "$tmp/run.out"; do
    [ -f "$f" ] && { echo "--- $f"; grep -v '>>>>\|^,appid' "$f" | tail -25; }
  done
  echo "--- windows"; windows_of tarvix || true
  echo "--- focus"; xq xdotool getwindowfocus 2>&1 || true
  exit 1
}
source "$src/testing/demo/x_session.sh"

# A picture of one dialog: the screen inside its rectangle.
shot_window() {
  xq import -window root -crop "$4x$5+$2+$3" "$shots/dialog-$1.png"
}
# The window that names $1 in WM_TRANSIENT_FOR, as a decimal id like xdotool's.
transient_for() {
  local hex
  hex=$(xq xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$hex" ] && echo $((hex))
}
owned_by() {
  local owner
  owner=$(transient_for "$1") || true
  [ "$owner" = "$2" ] ||
    fail "window $1 ($3) is transient for '${owner:-nothing}', not its owner $2 ($4)"
}
# True when the window that has the X keyboard focus is $1.
has_focus() { [ "$(xq xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# Colours in a screen area: a captcha's noise gives many more than a line of text.
colours_at() { xq import -window root -crop "$3x$4+$1+$2" -format %k info: 2>/dev/null; }
captcha_drawn() { local n; n=$(colours_at "$@") && [ -n "$n" ] && [ "$n" -gt 60 ]; }
no_window() { ! find_window tarvix "$1" "$2"; }

# --- the hall starts as the README starts it, on a display without a window manager
bash "$src/scripts/run" --xvfb --no-build --build "$build" --folder "$folder" --work "$work" \
  >"$tmp/run.out" 2>&1 &
run_pid=$!
wait_for 60 grep -qs '[0-9]' "$work/xvfb.display" || fail "no virtual display"
export DISPLAY=":$(tr -dc 0-9 < "$work/xvfb.display")"
wait_for 60 has_line "$tmp/run.out" "account" || fail "the servers did not start"

wait_for 60 find_window tarvix "休闲游zeb" 600x800 || fail "no main window"
main=$win main_x=$win_x main_y=$win_y
wait_for 60 find_window tarvix "" 440x370 || fail "no login dialog"
login=$win login_x=$win_x login_y=$win_y
wait_for 30 pixel_is $((login_x + 261)) $((login_y + 294)) orange || fail "the login dialog is not drawn"
owned_by "$login" "$main" "the login dialog" "the main window"
wait_for 10 has_focus "$login" || fail "the login dialog does not have the keyboard"
shot login

# --- the register dialog from the login dialog's "注册账号"
click $((login_x + 370)) $((login_y + 163))
wait_for 30 find_window tarvix "" 460x450 || fail "no register dialog"
reg=$win reg_x=$win_x reg_y=$win_y
wait_for 30 pixel_is $((reg_x + 230)) $((reg_y + 392)) orange || fail "the register dialog is not drawn"
owned_by "$reg" "$login" "the register dialog" "the login dialog"
wait_for 10 has_focus "$reg" || fail "the register dialog does not have the keyboard"
wait_for 30 has_line "$work/gate.log" "^captcha id=" || fail "no captcha was given out"
wait_for 30 captcha_drawn $((reg_x + 206)) $((reg_y + 276)) 118 38 || fail "the captcha is not shown"
shot register
shot_window register "$reg_x" "$reg_y" 460 450

# --- a new account typed in, with the captcha's answer from the demo gate
account=newbie01
click $((reg_x + 200)) $((reg_y + 115))
xq xdotool type --delay 30 "$account"
click $((reg_x + 200)) $((reg_y + 159))
xq xdotool type --delay 30 player01
click $((reg_x + 200)) $((reg_y + 203))
xq xdotool type --delay 30 secret99
click $((reg_x + 200)) $((reg_y + 247))
xq xdotool type --delay 30 secret99
captcha=$(sed -n 's/^captcha id=[^ ]* text=//p' "$work/gate.log" | tail -1)
click $((reg_x + 150)) $((reg_y + 295))
xq xdotool type --delay 30 "$captcha"
shot register-filled
click $((reg_x + 230)) $((reg_y + 392))
wait_for 30 has_line "$work/gate.log" "^register account=$account " || fail "no registration reached the gate"
has_line "$work/gate.log" "^register account=$account captcha=$captcha result=0" ||
  fail "the registration was refused: $(grep '^register ' "$work/gate.log")"

# --- the "注册完成" box over the register dialog, with the keyboard
wait_for 30 find_window tarvix "注册完成" "" || fail "no 注册完成 box"
box=$win box_x=$win_x box_y=$win_y
owned_by "$box" "$reg" "the 注册完成 box" "the register dialog"
# Drawn in the hall's look: its blue information icon and its blue OK button.
wait_for 30 pixel_is $((box_x + 180)) $((box_y + 142)) blue || fail "the box's button is not drawn"
pixel_is $((box_x + 27)) $((box_y + 82)) blue || fail "the box's information icon is not drawn"
wait_for 10 has_focus "$box" || fail "the box does not have the keyboard"
shot box
shot_window box "$box_x" "$box_y" 360 170

# Enter, sent to no window in particular, answers the box; the register dialog then closes.
xq xdotool key Return
wait_for 30 no_window "注册完成" "" || fail "Enter did not answer the box"
wait_for 30 no_window "" 460x450 || fail "the register dialog did not close"

# --- back in the login dialog: it shows the new account and has the keyboard without a click
wait_for 10 has_focus "$login" || fail "the login dialog did not get the keyboard back"
has_text_at $((login_x + 136)) $((login_y + 149)) 150 28 || fail "the new account is not shown"
shot login-registered
shot_window login-registered "$login_x" "$login_y" 440 370
# The registration left the keyboard in the filled password: keys typed at no window replace it
# there (the field is empty after the deletion and shows the new text after typing), and Enter
# then logs the new account in.
pw_x=$((login_x + 136)) pw_y=$((login_y + 193))
xq xdotool key ctrl+a BackSpace
no_text_at() { ! has_text_at "$@"; }
wait_for 10 no_text_at $pw_x $pw_y 150 28 ||
  fail "the keys did not reach the login dialog's password"
xq xdotool type --delay 30 secret99
wait_for 10 has_text_at $pw_x $pw_y 150 28 || fail "the typed password is not shown"
shot typed
shot_window typed "$login_x" "$login_y" 440 370
xq xdotool key Return
wait_for 60 has_line "$work/gate.log" "^login account=" || fail "no login reached the gate"
has_line "$work/gate.log" "^login account=$account$" ||
  fail "the login was not the new account's: $(grep '^login ' "$work/gate.log")"
wait_for 60 has_line "$work/hall.log" "登录成功" || fail "the login did not succeed"
wait_for 30 no_window "" 440x370 || fail "the login dialog did not close"
shot logged-in

# --- the hall closed with its close button and the confirmation; everything it started ends
click $((main_x + 579)) $((main_y + 18))
wait_for 30 find_window tarvix "" 360x190 || fail "no confirmation"
confirm_x=$win_x confirm_y=$win_y
wait_for 30 pixel_is $((confirm_x + 123)) $((confirm_y + 160)) blue || fail "the confirmation is not drawn"
click $((confirm_x + 123)) $((confirm_y + 160))
wait_for 60 bash -c "! kill -0 $run_pid 2>/dev/null" || fail "scripts/run did not end with the hall"
status=0
wait "$run_pid" || status=$?
run_pid=
[ "$status" -eq 0 ] || fail "scripts/run ended with $status"
has_line "$tmp/run.out" "the hall has ended (0)" || fail "the hall did not end normally"
echo "register: every step passed; screenshots in $shots"
