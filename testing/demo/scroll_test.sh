#!/usr/bin/env bash
# The plan tree of a long catalogue scrolled as a person does, in the hall started as the README
# starts it (scripts/run --plans 300, on a virtual display of its own with no window manager),
# driven from outside with xdotool:
#   - the scroll bar's thumb dragged to the bottom shows the last plan: the last row ends at the
#     view's bottom and the thumb at the track's;
#   - Home, with the pointer over the tree, shows the first rows again, as before the drag;
#   - End shows the same last rows as the drag.
# What shows is compared by the rows' titles: the title column of the tree, cut out of a
# screenshot (the other columns show sign-up counts that move).
#
#   scroll_test.sh <source folder> <build folder> [<screenshot folder>]
#
# Screenshots of each step go to the screenshot folder (default <build>/scroll_shots), with the
# title columns compared (titles-*.png). Every wait is for a condition, each bounded. Run as root
# it takes a network namespace of its own, as the whole-hall test does.
set -euo pipefail

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shots=${3:-$build/scroll_shots}

source "$src/testing/demo/prelude.sh"
isolate_network SCROLL_ISOLATED "$@"
require_tools xdotool import convert compare Xvfb nginx curl
clear_shots
make_home scroll
export TARVIX_LOG_LEVEL=1
fail_logs=("$work/hall.log" "$work/gate.log" "$tmp/run.out")

# Where the main window (600 x 800) holds the plan tree: below the title bar, the player's panel
# and the tree's header, beside the game-type bar, above the recommended list and the links. The
# scroll bar (skinui's kScrollBarWidth, 14) stands at its right edge.
tree_left=116 tree_top=152 tree_right=600 tree_bottom=558
bar_x=$((tree_right - 7))
# The titles: from the tree's left to the first column of figures (the columns 72, 84 and 88 wide
# and the sign-up button's 76, beside the bar).
titles_w=150

# True when the screen pixel at ($1, $2) is the thumb's, in any of its looks (a blue grey to the
# hall's blue) rather than the light track's.
thumb_at() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2")" || return 1
  [ -n "$b" ] && [ "$r" -lt 215 ] && [ "$b" -gt $((r + 15)) ]
}
track_at() { ! thumb_at "$@"; }
# True when the pixel is a row's separator line (light blue grey, neither white nor the thumb).
row_line_at() {
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2")" || return 1
  [ -n "$b" ] && [ "$r" -ge 200 ] && [ "$r" -le 238 ] && [ "$b" -gt "$r" ]
}
# Saves the title column of the tree as titles-$1.png.
titles() {
  xq import -window root -crop "${titles_w}x$((tree_bottom - tree_top))+$((main_x + tree_left))+$((main_y + tree_top))" \
    "$shots/titles-$1.png"
}
# The number of pixels in which two title columns differ by more than the last bit or two of a
# glyph's smoothing (the same text drawn twice can differ by one in a few edge pixels).
differing() {
  compare -metric AE -fuzz 10% "$shots/titles-$1.png" "$shots/titles-$2.png" null: 2>&1 || true
}

# --- the hall over a catalogue of 300 plans, the demo account logged in
start_hall_run --plans 300
wait_login
click $((login_x + 200)) $((login_y + 162))
xq xdotool type --delay 40 demo01
click $((login_x + 200)) $((login_y + 206))
xq xdotool type --delay 40 demo1234
click $((login_x + 261)) $((login_y + 294))
wait_for 60 has_line "$work/hall.log" "登录成功" || fail "the login did not succeed"
login_gone() { ! any_window tarvix "" 440x370; }
wait_for 30 login_gone || fail "the login dialog did not close"

# --- the first game's lists fill the tree: a short thumb at the top of the track
x=$((main_x + bar_x))
top=$((main_y + tree_top)) bottom=$((main_y + tree_bottom))
wait_for 60 thumb_at "$x" $((top + 10)) || fail "no scroll bar beside the tree"
wait_for 60 track_at "$x" $((top + 40)) || fail "the thumb is not short: the tree did not fill"
# The pointer over the bar: no row is hot (a hot row's colour would show in its title).
xq xdotool mousemove "$x" $((top + 200))
shot first-rows
titles first

# --- the thumb dragged to the bottom, past the tree's end
xq xdotool mousemove "$x" $((top + 10)) mousedown 1
for move in 1 2 3 4 5 6 7 8 9 10; do
  xq xdotool mousemove "$x" $((top + 10 + move * 45))
  sleep 0.05  # the pace of a hand
done
shot dragging
xq xdotool mouseup 1
wait_for 10 thumb_at "$x" $((bottom - 10)) || fail "the thumb did not follow the pointer to the bottom"
# The pointer back over the bar, where the keys that follow scroll the tree.
xq xdotool mousemove "$x" $((top + 200))
wait_for 10 row_line_at $((main_x + 300)) $((bottom - 1)) ||
  fail "the last row does not end at the view's bottom"
shot dragged-to-bottom
titles dragged
n=$(differing first dragged)
[ "$n" -gt 1000 ] || fail "the drag did not change the rows shown ($n pixels differ)"

# --- Home: the first rows again
xq xdotool key Home
wait_for 10 thumb_at "$x" $((top + 10)) || fail "Home did not take the thumb to the top"
shot home
titles home
n=$(differing first home)
[ "$n" -eq 0 ] || fail "Home does not show the first rows ($n pixels differ)"

# --- End: the last rows, as the drag showed them
xq xdotool key End
wait_for 10 thumb_at "$x" $((bottom - 10)) || fail "End did not take the thumb to the bottom"
wait_for 10 row_line_at $((main_x + 300)) $((bottom - 1)) ||
  fail "after End the last row does not end at the view's bottom"
shot end
titles end
n=$(differing dragged end)
[ "$n" -eq 0 ] || fail "End does not show the rows the drag showed ($n pixels differ)"

# --- the hall closed with its close button and the confirmation
close_hall
echo "scroll: every step passed; screenshots in $shots"
