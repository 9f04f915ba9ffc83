#!/usr/bin/env bash
# The applier's message boxes seen from outside, with the real brimsett program:
#   window_args      on a virtual display with no window manager and no fonts but the X
#                    server's built-in ones (the box draws its text itself): too few arguments
#                    show the "参数无效" box as a window, readable, with its "确定" button, which
#                    is drawn again after another window covered it, and which Enter closes
#                    (exit -1) though the pointer is elsewhere; a box does not keep the applier
#                    from being ended
#   window_question  the question about a file that cannot be replaced, as a window: Escape and
#                    the window's close answer No (exit -3, the file untouched, nothing more
#                    moved), Enter answers Yes (the other files go on, exit 0); asked in quiet
#                    mode as well
#   window_clicks    the boxes worked with the mouse: a click on "确定" closes the message, on
#                    "否" answers No, on "是" Yes; Tab moves to "否", so Enter then answers No
#   console_args     no display named, or one named that does not answer: the console form, and
#   console_question nothing waits (standard input is /dev/null, so the question answers No)
#
#   applier_boxes_test.sh <source folder> <build folder> <brimsett> <case>
#
# Screenshots go to <build>/applier_boxes_shots/<case>: the whole screen with each box on it. A
# text counts as shown when ImageMagick's drawing of it in the hall's font is found in the box,
# close to pixel for pixel. A file that cannot be replaced is made
# with chattr +i, which needs root and a file system that keeps the attribute (the build folder's,
# not a tmpfs); where that is not possible the question cases are skipped (exit 77), saying why.
set -euo pipefail

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
brimsett=$3
case=$4
shots=$build/applier_boxes_shots/$case
work=$build/applier_boxes/$case
kSkipped=77
# Every run of the applier and every wait is bounded by this many seconds.
kLimit=30

source "$src/testing/demo/x_session.sh"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

xvfb=
pinned=
started=()
cleanup() {
  local p
  # Each run is its own process group (timeout's).
  for p in "${started[@]}"; do kill -KILL -- "-$p" 2>/dev/null || true; done
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  [ -z "$pinned" ] || chattr -i "$pinned" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$case]: $*"
  [ -z "${DISPLAY:-}" ] || shot failure || true
  local f
  for f in "$work"/run*.err; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

# A folder left by a run that was killed may still hold a pinned file.
[ ! -d "$work" ] || chattr -R -i "$work" 2>/dev/null || true
rm -rf "$work"
mkdir -p "$work" "$shots"
rm -f "$shots"/*.png
step=0

# Starts the applier with the given switches, standard input from $input (default /dev/null),
# in $work/tree; its run number in $run and its process in $app (timeout's, which ends it).
runs=0
start_applier() {
  runs=$((runs + 1))
  run=$runs
  (cd "$work/tree" && exec timeout -k 5 "$kLimit" "$brimsett" "$@") \
    <"${input:-/dev/null}" >"$work/run$run.out" 2>"$work/run$run.err" &
  app=$!
  started+=("$app")
}
# Waits for the run started last to end (bounded by its timeout); its exit code in $code.
finish_applier() {
  code=0
  wait "$app" || code=$?
  [ "$code" -ne 124 ] && [ "$code" -ne 137 ] || fail "run $run did not end within ${kLimit}s"
}
# The applier's own exit codes as the shell reads them.
readonly kDone=0 kBadArguments=255 kFailed=253
expect_code() { [ "$code" -eq "$1" ] || fail "run $run ended with $code, expected $1 ($2)"; }
stderr_has() { grep -qF -- "$1" "$work/run$run.err"; }

# A private display with no window manager, and no fonts but the X server's built-in ones: the
# box must not need any.
start_display() {
  Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset -fp built-ins \
    >"$work/xvfb.display" 2>"$work/xvfb.log" &
  xvfb=$!
  wait_for "$kLimit" grep -q '[0-9]' "$work/xvfb.display" || fail "Xvfb did not start"
  export DISPLAY=":$(tr -dc 0-9 <"$work/xvfb.display")"
}

# The applier's box: the top-level window titled "更新" (hex id), if any.
box_window() {
  xq xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "更新":.*/\1/p' | head -1
}
# True once the box is on the screen and drawn: a window shows its one background colour until
# the icon, the text and the buttons are drawn on it.
box_drawn() {
  local colours
  box=$(box_window)
  [ -n "$box" ] || return 1
  eval "$(xq xdotool getwindowgeometry --shell "$box" 2>/dev/null)" || return 1
  box_x=$X box_y=$Y box_w=$WIDTH box_h=$HEIGHT
  colours=$(xq import -window root -crop "${box_w}x${box_h}+${box_x}+${box_y}" -format %k info: \
            2>/dev/null) || return 1
  [ -n "$colours" ] && [ "$colours" -gt 2 ]
}
# Waits until the applier of this run shows its box, drawn, and takes a picture named $1; the
# box alone in $work/box.png (grab_box takes that again).
await_box() {
  wait_for "$kLimit" box_drawn || fail "run $run showed no box"
  alive "$app" || fail "run $run ended while its box was up"
  shot "$1"
  grab_box || fail "no picture of the box"
}
grab_box() {
  xq import -window root -crop "${box_w}x${box_h}+${box_x}+${box_y}" +repage "$work/box.png"
}
# The box's texts: 14 pixels in the hall's font, dark on the light panel; a button's label white
# on the hall's blue when the button has the focus, dark on light grey when not.
kFont=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
kOnPanel=("#F7F9FC" "#333333")
kOnFocused=("#3A73B8" "#FFFFFF")
kOnButton=("#E9EDF2" "#333333")
# The best match of a drawing no further from its place in the box than this (root mean square,
# 0 to 1) is the text shown: the box's own drawing of the same text comes within 0.07, one
# character of four different is 0.15 away.
kUnlike=0.1
# True when the box (its last picture) shows text $1 drawn on background $2 in colour $3; sets
# text_x, text_y to the middle of the text on the screen.
box_shows() {
  local out distance at
  convert -background "$2" -fill "$3" -font "$kFont" -pointsize 14 -density 72 "label:$1" \
    "$work/text.png" || fail "ImageMagick cannot draw '$1' (fonts-wqy-microhei)"
  out=$(compare -metric RMSE -dissimilarity-threshold 1 -subimage-search "$work/box.png" \
        "$work/text.png" null: 2>&1) || true
  # "<absolute> (<normalised>) @ x,y"
  distance=$(sed -n 's/.*(\([0-9.e-]*\)) @ .*/\1/p' <<<"$out")
  at=$(sed -n 's/.* @ \([0-9]*,[0-9]*\).*/\1/p' <<<"$out")
  [ -n "$distance" ] && [ -n "$at" ] || fail "compare: $out"
  awk -v d="$distance" -v limit="$kUnlike" 'BEGIN { exit !(d <= limit) }' || return 1
  text_x=$((box_x + ${at%,*} + $(identify -format %w "$work/text.png") / 2))
  text_y=$((box_y + ${at#*,} + $(identify -format %h "$work/text.png") / 2))
}
shows_now() { grab_box && box_shows "$@"; }
expect_shown() {
  local text=$1
  shift
  box_shows "$text" "$@" || fail "run $run: the box does not show '$text' readably (see $shots)"
}
# Presses key $1. The pointer is away from the box: the key reaches it through the input focus
# the box takes itself, with no window manager to give it.
press() {
  xq xdotool mousemove 0 0 || fail "no pointer"
  xq xdotool key "$1" || fail "xdotool key $1"
}
# Clicks the button labelled $1, drawn on background $2 in colour $3.
click_button() {
  expect_shown "$@"
  xq xdotool mousemove "$text_x" "$text_y" click 1 || fail "could not click '$1'"
}
# Closes the box as a window manager would: WM_DELETE_WINDOW in a WM_PROTOCOLS message.
close_box() {
  xq /usr/bin/python3 - "$box" <<'EOF' || fail "could not close the box"
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
e = ClientMessage()
e.type = 33  # ClientMessage
e.window = int(sys.argv[1], 16)
e.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.format = 32
e.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
ok = x.XSendEvent(d, e.window, 0, 0, ctypes.byref(e))
x.XFlush(d)
x.XCloseDisplay(d)
sys.exit(0 if ok else 1)
EOF
}
# Covers the box with a window of another client and takes that away again: what the box showed
# is gone from the screen until it draws itself again.
cover_box() {
  xq /usr/bin/python3 - "$box_x" "$box_y" "$box_w" "$box_h" <<'EOF' || fail "could not cover the box"
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                  ctypes.c_ulong]
for f in (x.XMapRaised, x.XUnmapWindow, x.XDestroyWindow):
    f.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
bx, by, bw, bh = (int(a) for a in sys.argv[1:5])
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), bx, by, bw, bh, 0, 0, 0x00FF00)
x.XMapRaised(d, w)
x.XSync(d, 0)
x.XUnmapWindow(d, w)
x.XDestroyWindow(d, w)
x.XSync(d, 0)
x.XCloseDisplay(d)
EOF
}
await_no_box() { wait_for "$kLimit" test -z "$(box_window)" || fail "the box of run $run stayed"; }

# The update of the question cases: the installed list names b.bin, which cannot be replaced
# (pinned); the staging folder holds a.bin, b.bin and c.bin, and the new list. Staged files are
# moved in name order, so c.bin comes after the question.
kList='<?xml version="1.0" encoding="utf-8"?>'
check_list() {
  local f
  echo "$kList"; echo "<checklist>"
  for f in "$@"; do echo "  <file path=\"$f\" size=\"1\" ftime=\"0\" />"; done
  echo "</checklist>"
}
D=
S=
pin_target() {
  local reason=
  D=$work/tree/hall
  S=$D/cache/Tarvix
  switches=("/d:$D" "/s:$S" "/n:Tarvix")
  mkdir -p "$D"
  if [ "$(id -u)" -ne 0 ]; then
    reason="chattr +i needs root"
  elif ! command -v chattr >/dev/null; then
    reason="chattr is missing (e2fsprogs)"
  else
    echo "old b" >"$D/b.bin"
    if chattr +i "$D/b.bin" 2>"$work/chattr.err"; then
      pinned=$D/b.bin
    else
      reason="the file system of $work does not keep the immutable attribute: $(cat "$work/chattr.err")"
    fi
  fi
  if [ -n "$reason" ]; then
    echo "SKIP [$case]: no file that cannot be replaced: $reason"
    exit $kSkipped
  fi
}
stage_update() {
  rm -rf "$S" "$D/a.bin" "$D/c.bin"
  mkdir -p "$S"
  check_list b.bin >"$D/updateTarvix.cl"
  check_list a.bin b.bin c.bin >"$S/updateTarvix.cl.cache"
  echo A >"$S/a.bin.cache"
  echo B >"$S/b.bin.cache"
  echo C >"$S/c.bin.cache"
}
content_is() { [ "$(cat "$1" 2>/dev/null)" = "$2" ] || fail "run $run: $1 holds '$(cat "$1" 2>&1)', expected '$2'"; }
# After No: a.bin moved, b.bin untouched, nothing after the question moved, nothing removed.
expect_stopped_at_question() {
  content_is "$D/b.bin" "old b"
  content_is "$D/a.bin" A
  [ ! -e "$D/c.bin" ] || fail "run $run moved c.bin after the answer No"
  content_is "$S/c.bin.cache" C
  content_is "$D/updateTarvix.cl" "$(check_list b.bin)"
}
# After Yes: the other files installed, b.bin skipped, the installed list dropped so the next
# check sees the installation incomplete, the staging folder gone.
expect_went_on() {
  content_is "$D/b.bin" "old b"
  content_is "$D/a.bin" A
  content_is "$D/c.bin" C
  [ ! -e "$D/updateTarvix.cl" ] || fail "run $run kept the installed list"
  [ ! -e "$S" ] || fail "run $run kept the staging folder"
}
kQuestion="无法删除文件"  # then "<target>, 错误代码=<errno>\n\n 是否忽略?"

mkdir -p "$work/tree"
case $case in
  window_args)
    start_display
    start_applier "/d:$work/tree"
    await_box invalid-arguments
    expect_shown "参数无效" "${kOnPanel[@]}"
    expect_shown "确定" "${kOnFocused[@]}"
    cover_box
    wait_for "$kLimit" shows_now "参数无效" "${kOnPanel[@]}" || fail "the box was not drawn again"
    shot uncovered
    press Return
    finish_applier
    expect_code $kBadArguments "参数无效"
    ! stderr_has "参数无效" || fail "the box went to the console as well"
    await_no_box

    # SDL's own signal handlers would hold SIGTERM until the box is closed.
    start_applier "/quiet"
    await_box invalid-arguments-again
    applier=$(ps -o pid= --ppid "$app" | tr -d ' ')
    [ -n "$applier" ] || fail "no applier under run $run's timeout"
    kill -TERM "$applier"
    finish_applier
    expect_code 143 "ended by SIGTERM"
    ;;

  window_question)
    pin_target
    start_display
    stage_update
    start_applier "${switches[@]}"
    await_box question
    # Its first line, and the last after a blank one; Yes is the default.
    expect_shown "$kQuestion" "${kOnPanel[@]}"
    expect_shown "是否忽略?" "${kOnPanel[@]}"
    expect_shown "是" "${kOnFocused[@]}"
    expect_shown "否" "${kOnButton[@]}"
    press Escape
    finish_applier
    expect_code $kFailed "No by Escape"
    expect_stopped_at_question
    ! stderr_has "$kQuestion" || fail "the question went to the console as well"
    await_no_box

    stage_update
    start_applier "${switches[@]}" /quiet
    await_box question-quiet
    close_box
    finish_applier
    expect_code $kFailed "No by closing the window"
    expect_stopped_at_question
    await_no_box

    stage_update
    start_applier "${switches[@]}"
    await_box question-again
    press Return
    finish_applier
    expect_code $kDone "Yes by Enter"
    expect_went_on
    ;;

  window_clicks)
    pin_target
    start_display
    start_applier "/d:$work/tree"
    await_box invalid-arguments
    click_button "确定" "${kOnFocused[@]}"
    finish_applier
    expect_code $kBadArguments "参数无效, closed by a click"
    await_no_box

    stage_update
    start_applier "${switches[@]}"
    await_box question
    click_button "否" "${kOnButton[@]}"
    finish_applier
    expect_code $kFailed "No by a click"
    expect_stopped_at_question
    await_no_box

    stage_update
    start_applier "${switches[@]}"
    await_box question-again
    click_button "是" "${kOnFocused[@]}"
    finish_applier
    expect_code $kDone "Yes by a click"
    expect_went_on
    await_no_box

    stage_update
    start_applier "${switches[@]}" /quiet
    await_box question-tab
    press Tab
    # The focus, and with it the hall's blue, has moved to No.
    wait_for "$kLimit" shows_now "否" "${kOnFocused[@]}" || fail "Tab did not move the focus to 否"
    shot question-tab-moved
    expect_shown "是" "${kOnButton[@]}"
    press Return
    finish_applier
    expect_code $kFailed "No by Tab and Enter"
    expect_stopped_at_question
    ;;

  console_args)
    start_applier "/d:$work/tree"
    finish_applier
    expect_code $kBadArguments "参数无效, no display"
    stderr_has "[更新] 参数无效" || fail "no box on the console"
    # Named displays that do not answer: an X display number no server holds, a Wayland socket
    # that is not there.
    n=9000
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    for display in "DISPLAY=:$n" "WAYLAND_DISPLAY=no-such-wayland-socket"; do
      export "$display"
      start_applier "/d:$work/tree"
      finish_applier
      unset DISPLAY WAYLAND_DISPLAY
      expect_code $kBadArguments "参数无效, $display"
      stderr_has "[更新] 参数无效" || fail "no box on the console with $display"
    done
    ;;

  console_question)
    pin_target
    stage_update
    start_applier "${switches[@]}"
    finish_applier
    expect_code $kFailed "No at the end of the input"
    expect_stopped_at_question
    stderr_has "[更新] $kQuestion$D/b.bin, 错误代码=1" || fail "the question was not asked"

    stage_update
    input=$work/yes
    echo y >"$input"
    start_applier "${switches[@]}" /quiet
    finish_applier
    expect_code $kDone "Yes on the console"
    expect_went_on
    ;;

  *) echo "unknown case $case" >&2; exit 2 ;;
esac
echo "PASS [$case]"
