#!/usr/bin/env bash
# The login and register dialogs of the real hall answer the keyboard from the first moment, with
# no click, on a display without a window manager (the hall started as the README starts it, four
# times over one home, so that the second start remembers the account the first logged in):
#   1. a new player types the account, Tab, the password and Enter, and is logged in;
#   2. the remembered account stands in its field and the keys wait in the password: typed and
#      Enter, it logs in;
#   3. Tab goes account, password, 记住密码 (Space ticks it), 登录, then the links, 注册账号 first:
#      the focus mark shows on each; Enter on 注册账号 opens the register dialog, which takes its
#      account without a click; once it is closed the keys are back on 注册账号; Shift+Tab twice
#      to 记住密码 and Enter logs in and leaves the box ticked;
#   4. the next start shows the box ticked and the saved password, and Enter logs in.
# Keys are typed at no window in particular: they go where the X keyboard focus is.
#
#   keys_test.sh <source folder> <build folder> [<screenshot folder>]
#
# Screenshots of each step go to the screenshot folder (default <build>/keys_shots). Every wait is
# for a condition, each bounded. Run as root it takes a network namespace of its own, as the
# other whole-hall tests do.
set -euo pipefail

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shots=${3:-$build/keys_shots}

source "$src/testing/demo/prelude.sh"
isolate_network KEYS_ISOLATED "$@"
require_tools xdotool import convert Xvfb nginx curl
clear_shots
make_home keys
export TARVIX_LOG_LEVEL=1
account_ini="$XDG_CONFIG_HOME/tarvix/account.ini"
fail_logs=("$work/hall.log" "$work/gate.log" "$tmp/run.out" "$account_ini")
failure_details() {
  echo "--- windows"; windows_of tarvix || true
  echo "--- focus"; xq xdotool getwindowfocus 2>&1 || true
}

# Keys and text for the window with the keyboard focus, as a keyboard sends them.
key() { xq xdotool key --delay 60 "$@"; }
type_text() { xq xdotool type --delay 40 "$1"; }
# True when the window that has the X keyboard focus is $1.
has_focus() { [ "$(xq xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
no_text_at() { ! has_text_at "$@"; }
no_window() { ! any_window tarvix "$1" "$2"; }
# The number of pixels of the screen area $3 x $4 at ($1, $2) in the dark blue of the focus mark's
# ring (0x2C5C96, give or take a little). Little else is drawn in it (the ticked box has two such
# pixels), so a mark gives many more than a few.
ring_pixels() {
  xq import -window root -crop "$3x$4+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk '$1 >= 32 && $1 <= 56 && $2 >= 80 && $2 <= 104 && $3 >= 138 && $3 <= 162 { n++ }
         END { print n + 0 }'
}
marked() { [ "$(ring_pixels "$@")" -ge 40 ]; }
unmarked() { [ "$(ring_pixels "$@")" -lt 8 ]; }
savepwd() { sed -n 's/^savepwd=//p' "$account_ini" 2>/dev/null | tr -d '\r' | tail -1; }
savepwd_is() { [ "$(savepwd)" = "$1" ]; }
logins() { count_lines "$work/gate.log" "^login account=demo01$"; }
# Waits for the login of demo01 to reach the gate and succeed, and the dialog to close.
expect_login() {
  wait_for 60 has_line "$work/gate.log" "^login account=" || fail "no login reached the gate ($1)"
  has_line "$work/gate.log" "^login account=demo01$" ||
    fail "the login was not demo01's ($1): $(grep '^login ' "$work/gate.log")"
  wait_for 60 has_line "$work/hall.log" "登录成功" || fail "the login did not succeed ($1)"
  wait_for 30 no_window "" 440x370 || fail "the login dialog did not close ($1)"
}

# Where the login dialog's controls are (its skin, logon.xml), relative to the dialog.
set_places() {
  account_at=($((login_x + 136)) $((login_y + 149)) 150 28)
  password_at=($((login_x + 136)) $((login_y + 193)) 150 28)
  box_at=($((login_x + 132)) $((login_y + 234)) 90 22)       # 记住密码
  login_at=($((login_x + 132)) $((login_y + 274)) 260 40)    # 登录
  register_at=($((login_x + 328)) $((login_y + 146)) 84 34)  # 注册账号
}

# --- 1. a new player: the account, Tab, the password, Enter
start_hall_run
wait_login
set_places
wait_for 10 has_focus "$login" || fail "the login dialog does not have the keyboard"
no_text_at "${account_at[@]}" || fail "a new player's account field is not empty"
shot new-player
type_text demo01
wait_for 10 has_text_at "${account_at[@]}" || fail "the account typed without a click is not shown"
key Tab
type_text demo1234
wait_for 10 has_text_at "${password_at[@]}" || fail "the password typed after Tab is not shown"
shot new-player-typed
key Return
expect_login "a new player"
[ "$(savepwd)" != 1 ] || fail "the password was saved without the box being ticked"
shot new-player-logged-in
close_hall

# --- 2. the remembered account: the keys wait in the password
start_hall_run
wait_login
set_places
wait_for 10 has_focus "$login" || fail "the login dialog does not have the keyboard"
has_text_at "${account_at[@]}" || fail "the remembered account is not shown"
no_text_at "${password_at[@]}" || fail "a password that was not saved is shown"
shot remembered
type_text demo1234
wait_for 10 has_text_at "${password_at[@]}" || fail "the password typed without a click is not shown"
shot remembered-typed
key Return
expect_login "a remembered account"
close_hall

# --- 3. Tab through the login dialog, the register dialog from its link, Enter on 记住密码
start_hall_run
wait_login
set_places
wait_for 10 has_focus "$login" || fail "the login dialog does not have the keyboard"
unmarked "${box_at[@]}" && unmarked "${login_at[@]}" && unmarked "${register_at[@]}" ||
  fail "a focus mark shows while the keys are in the password"
type_text demo1234
wait_for 10 has_text_at "${password_at[@]}" || fail "the password typed without a click is not shown"
key Tab  # to 记住密码
wait_for 10 marked "${box_at[@]}" || fail "Tab from the password does not mark 记住密码"
key space
wait_for 10 savepwd_is 1 || fail "Space on 记住密码 did not tick it (savepwd=$(savepwd))"
shot tab-box-ticked
key Tab  # to 登录
wait_for 10 marked "${login_at[@]}" || fail "the next Tab does not mark 登录"
unmarked "${box_at[@]}" || fail "记住密码 keeps its mark"
shot tab-login
key Tab  # to 注册账号, the first link
wait_for 10 marked "${register_at[@]}" || fail "the Tab after 登录 does not mark 注册账号"
unmarked "${login_at[@]}" || fail "登录 keeps its mark"
shot tab-register-link
key Return
wait_for 30 find_window tarvix "" 460x450 || fail "Enter on 注册账号 did not open the register dialog"
reg=$win reg_x=$win_x reg_y=$win_y
wait_for 30 pixel_is $((reg_x + 230)) $((reg_y + 392)) orange || fail "the register dialog is not drawn"
wait_for 10 has_focus "$reg" || fail "the register dialog does not have the keyboard"
reg_account_at=($((reg_x + 106)) $((reg_y + 101)) 150 28)
no_text_at "${reg_account_at[@]}" || fail "the register dialog's account field is not empty"
type_text newbie02
wait_for 10 has_text_at "${reg_account_at[@]}" ||
  fail "the register dialog did not take its account without a click"
shot register-typed
click $((reg_x + 439)) $((reg_y + 21))  # its close button
wait_for 30 no_window "" 460x450 || fail "the register dialog did not close"
wait_for 10 has_focus "$login" || fail "the login dialog did not get the keyboard back"
wait_for 10 marked "${register_at[@]}" || fail "the keys are not back on 注册账号"
key shift+Tab shift+Tab  # back over 登录 to 记住密码
wait_for 10 marked "${box_at[@]}" || fail "Shift+Tab twice does not go back to 记住密码"
shot tab-back-to-box
key Return
expect_login "Enter on 记住密码"
savepwd_is 1 || fail "Enter on 记住密码 changed the choice (savepwd=$(savepwd))"
close_hall

# --- 4. the next start: the box ticked, the password saved, Enter logs in
start_hall_run
wait_login
set_places
wait_for 10 has_focus "$login" || fail "the login dialog does not have the keyboard"
has_text_at "${password_at[@]}" || fail "the saved password is not shown"
shot saved-password
key Return
expect_login "a saved password"
[ "$(logins)" -eq 1 ] || fail "one Enter gave $(logins) logins"
close_hall
echo "keys: every step passed; screenshots in $shots"
