#!/usr/bin/env bash
# The whole hall as a person uses it, started as the README starts it (scripts/run, here over an
# existing build and on a virtual display of its own): the demo account typed into the real login
# dialog, the catalogue in the main window, a sign-up from a row (the demo game installed by its
# update), the match started by the demo world, the demo game launched with the exact launch
# string and receiving the login reply and MatchStart, the game's end logged once by the hall,
# and the hall closed with its close button, after which everything it started has ended.
#
#   whole_hall_test.sh <source folder> <build folder> [<screenshot folder>]
#
# Screenshots of each step go to the screenshot folder (default <build>/whole_hall_shots). Every
# wait is for a condition (a log line, a window, a pixel of a drawn window), each bounded.
#
# Run as root it takes a network namespace of its own (unshare), so that its hall's window title
# and its loopback ports meet no other hall or test on the machine.
set -euo pipefail

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shots=${3:-$build/whole_hall_shots}

source "$src/testing/demo/prelude.sh"
isolate_network WHOLE_HALL_ISOLATED "$@"
require_tools xdotool import convert Xvfb nginx curl
clear_shots
# Saved accounts, the single-instance lock and the game's record stay in this test's folder.
make_home whole_hall
export TARVIX_FAKE_GAME_RECORD="$tmp/game.rec"
export TARVIX_FAKE_GAME_WINDOW=1
export TARVIX_LOG_LEVEL=1
fail_logs=("$work/hall.log" "$work/gate.log" "$TARVIX_FAKE_GAME_RECORD" "$tmp/run.out")

# --- the hall starts as the README starts it
start_hall_run

# The hall's own update finds nothing new: its list, and nothing else of the hall, is fetched.
wait_for 60 has_line "$work/nginx/access.log" "GET /Tarvix/update.cl" ||
  fail "the hall did not check its update"
# The login dialog over the main window, drawn (its orange login button).
wait_login
shot login
[ "$(grep -c 'GET /Tarvix/' "$work/nginx/access.log")" -eq 1 ] || fail "the hall fetched more than its list"

# --- the demo account typed into the real login dialog
click $((login_x + 200)) $((login_y + 162))
xdotool type --delay 40 demo01
click $((login_x + 200)) $((login_y + 206))
xdotool type --delay 40 demo1234
shot typed
click $((login_x + 261)) $((login_y + 294))
wait_for 60 has_line "$work/gate.log" "login account=demo01" || fail "no login reached the gate"
wait_for 60 has_line "$work/hall.log" "登录成功" || fail "the login did not succeed"

# --- the main window fills with the catalogue: the first plan's free sign-up button is drawn
row_x=$((main_x + 560)) row_y=$((main_y + 199))
wait_for 60 pixel_is $row_x $row_y green || fail "the plan tree did not fill"
wait_for 30 has_line "$work/hall.log" "Plan:groupid=1" || fail "the catalogue's plans are not logged"
shot catalogue

# --- sign up from the row: the demo game is installed by its update, then the sign-up dialog
click $row_x $row_y
wait_for 120 find_window tarvix "" 420x424 || fail "no sign-up dialog"
signup_x=$win_x signup_y=$win_y
wait_for 30 pixel_is $((signup_x + 134)) $((signup_y + 391)) orange || fail "the sign-up dialog is not drawn"
# The plan's details arrive after the dialog opens; their prize rows show at its next refresh.
wait_for 30 has_text_at $((signup_x + 22)) $((signup_y + 152)) 370 22 || fail "no prize rows"
shot signup
has_line "$work/nginx/access.log" "GET /demogame/demogame/fake_game" || fail "the game was not fetched"
[ -x "$folder/demogame/fake_game" ] || fail "the demo game is not installed as a program"
grep -q '^version=1.0.0.1' "$folder/demogame/demogame.cfg" || fail "the game's version file is missing"
click $((signup_x + 134)) $((signup_y + 391))

# --- the other seats fill, the match starts, the demo game is launched
wait_for 60 has_line "$work/gate.log" "^join match_app=21001" || fail "no join reached the gate"
wait_for 60 has_line "$work/gate.log" "^match start plan=1001" || fail "the match did not start"
key=$(sed -n 's/^match start plan=1001 key=\([0-9]*\).*/\1/p' "$work/gate.log" | head -1)
wait_for 60 find_window fake_game "" 560x560 || fail "no game window"
game_x=$win_x game_y=$win_y
wait_for 60 has_line "$TARVIX_FAKE_GAME_RECORD" "shown (14,15)" || fail "the game did not get MatchStart"
shot game
hall_pid=$(pids_of_program "$folder/tarvix" | head -1)
[ -n "$hall_pid" ] || fail "no hall process"
expected="params process_id:$hall_pid|user_id:80001|cmd_id:15|app_id:21001|app_type:13|plan_id:$key|"
expected+="match_id:100101|match_group:1|rank_appid:30|rank_objectid:1001|mp_id:41001|game_kind:601|"
expected+="exename:demogame/fake_game|resfolder:demogame"
actual=$(grep '^params ' "$TARVIX_FAKE_GAME_RECORD" | head -1)
[ "$actual" = "$expected" ] || fail "launch string: $actual, expected $expected"
has_line "$TARVIX_FAKE_GAME_RECORD" "^open ok" || fail "the game could not open its channel"
has_line "$TARVIX_FAKE_GAME_RECORD" "shown (13,2) 登录回复 · 结果 0 · 用户 80001" ||
  fail "the game did not get the login reply"
game_pid=$(pids_of_program "$folder/demogame/fake_game" | head -1)

# --- the game ends (its own button); the hall logs it once
click $((game_x + 491)) $((game_y + 534))
wait_for 30 has_line "$TARVIX_FAKE_GAME_RECORD" "^exit 0" || fail "the game did not end"
wait_for 30 has_line "$work/hall.log" "程序现在应当退出了" || fail "the hall did not notice the game's end"
shot game-ended

# --- the hall closed with its close button and the confirmation
close_hall confirm
[ "$(count_lines "$work/hall.log" "程序现在应当退出了")" -eq 1 ] || fail "the game's end was not logged once"

# --- everything it started has ended
for pid in $(cat "$work/servers.pid") $hall_pid $game_pid; do
  ! alive "$pid" || fail "process $pid is still running"
done
[ -z "$(pids_of_program "$folder/tarvix")" ] || fail "a hall is still running"
[ -z "$(pids_of_program "$folder/demogame/fake_game")" ] || fail "a game is still running"
echo "whole hall: every step passed; screenshots in $shots"
