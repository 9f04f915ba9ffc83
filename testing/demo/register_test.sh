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

source "$src/testing/demo/prelude.sh"
isolate_network REGISTER_ISOLATED "$@"
require_tools xdotool xprop import convert Xvfb nginx curl
clear_shots
make_home register
export TARVIX_LOG_LEVEL=1
fail_logs=("$work/hall.log" "$work/gate.log" "$tmp/run.out")
failure_details() {
  echo "--- windows"; windows_of tarvix || true
  echo "--- focus"; xq xdotool getwindowfocus 2>&1 || true
}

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
no_window() { ! any_window tarvix "$1" "$2"; }

# --- the hall starts as the README starts it, on a display without a window manager
start_hall_run
wait_login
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
close_hall
echo "register: every step passed; screenshots in $shots"
