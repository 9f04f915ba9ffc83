#!/usr/bin/env bash
# A logged-in hall whose gate goes away, seen from outside: the hall started as the README starts
# it (scripts/run, log level 2), the demo account logged in, then the demo gate ended. For the
# span of the outage the hall's connect calls to the gate's port are counted with strace and its
# log's growth is measured; then the gate comes back on the same port and the time until the
# hall has logged in again is taken (from the gate listening to its "login account=" line).
#
#   gate_outage_test.sh <source folder> <build folder> [<seconds>] [<gate program>]
#
# <seconds> is the span of the outage (default 60); <gate program> the local_gate that comes back
# (default the build's own; it must take --port). It prints the figures and fails when the hall
# dials more than 10 + seconds/4 times (25 in a minute), its log grows by more than 6 lines and
# one a minute, or it is not logged in again within 6 s of the gate's return.
#
# Run as root it takes a network namespace of its own (unshare), so that its hall's window title
# and its loopback ports meet no other hall or test on the machine.
set -euo pipefail

src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
seconds=${3:-60}
gate_program=${4:-$build/bin/local_gate}
shots=$build/gate_outage_shots

source "$src/testing/demo/prelude.sh"
isolate_network GATE_OUTAGE_ISOLATED "$@"
require_tools xdotool import Xvfb nginx curl strace
clear_shots
make_home gate_outage
fail_logs=("$work/hall.log" "$work/gate.log" "$tmp/run.out")

# The gate that comes back and the trace are this script's own, ended by their ids.
gate2=
tracer=
end_outage() {
  [ -z "$tracer" ] || { kill -INT "$tracer" 2>/dev/null || true; wait "$tracer" 2>/dev/null || true; }
  [ -z "$gate2" ] || { kill "$gate2" 2>/dev/null || true; wait "$gate2" 2>/dev/null || true; }
  end_run
}
trap end_outage EXIT

# The hall's process: the tarvix of the program folder.
hall_pid() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$folder/tarvix" ] && { echo "${p#/proc/}"; return 0; }
  done
  return 1
}
# scripts/run's gate, among the servers it started.
gate_pid() {
  local p
  for p in $(cat "$work/servers.pid"); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$build/bin/local_gate" ] && { echo "$p"; return 0; }
  done
  return 1
}
now() { date +%s.%N; }

# --- the hall, logged in
start_hall_run
wait_login
click $((login_x + 200)) $((login_y + 162))
xdotool type --delay 40 demo01
click $((login_x + 200)) $((login_y + 206))
xdotool type --delay 40 demo1234
click $((login_x + 261)) $((login_y + 294))
wait_for 60 has_line "$work/hall.log" "登录成功" || fail "the login did not succeed"
wait_for 60 pixel_is $((main_x + 560)) $((main_y + 199)) green || fail "the plan tree did not fill"
sleep 3  # what the login started has settled
hall=$(hall_pid) || fail "no hall process"
gate=$(gate_pid) || fail "no gate process"
gate_port=$(sed -n 's/^port=//p' "$work/gate.log")
shot logged_in

# --- the gate goes away for the span; the hall's dialling and its log are watched
strace -f -qq -e trace=connect -p "$hall" -o "$tmp/connect.trace" &
tracer=$!
sleep 1  # attached to every thread
kill -0 "$tracer" 2>/dev/null ||
  fail "strace could not attach to the hall (it needs leave to trace: root, or ptrace_scope 0)"
lines_before=$(wc -l < "$work/hall.log")
bytes_before=$(wc -c < "$work/hall.log")
kill "$gate"
sleep "$seconds"
lines_after=$(wc -l < "$work/hall.log")
bytes_after=$(wc -c < "$work/hall.log")
kill -INT "$tracer"
wait "$tracer" 2>/dev/null || true
tracer=
connects=$(grep -c "connect(.*htons($gate_port)" "$tmp/connect.trace" || true)
log_lines=$((lines_after - lines_before))
log_bytes=$((bytes_after - bytes_before))
shot gate_down

# --- the gate comes back where it was (the time counts from its start: a little long, never short)
back=$(now)
"$gate_program" --demo --key tarvix-demo --token 4711 --port "$gate_port" >"$tmp/gate2.log" 2>&1 &
gate2=$!
fail_logs+=("$tmp/gate2.log")
# Looked for every 20 ms; the gate writes its lines every 100 ms.
for _ in $(seq 1500); do
  has_line "$tmp/gate2.log" "^login account=demo01" && break
  sleep 0.02
done
again=$(now)
has_line "$tmp/gate2.log" "^port=" || fail "the gate did not come back"
has_line "$tmp/gate2.log" "^login account=demo01" || fail "the hall did not log in again"
relogin=$(awk -v a="$back" -v b="$again" 'BEGIN { printf "%.2f", b - a }')
wait_for 30 has_line "$work/hall.log" "gate已恢复" || true
shot back

echo "gate down ${seconds} s: ${connects} connects to its port; hall.log +${log_lines} lines," \
     "+${log_bytes} bytes; logged in again ${relogin} s after the gate came back"
echo "--- what the log said meanwhile"
tail -n +"$((lines_before + 1))" "$work/hall.log" | head -n "$log_lines"

limit=$((10 + (seconds + 3) / 4))
[ "$connects" -le "$limit" ] || fail "$connects connects in $seconds s (at most $limit)"
[ "$connects" -ge 3 ] || fail "only $connects connects: the trace missed them"
[ "$log_lines" -le $((6 + seconds / 60)) ] || fail "the log grew by $log_lines lines"
awk -v t="$relogin" 'BEGIN { exit !(t <= 6.0) }' || fail "logged in again only after $relogin s"

close_hall
echo "PASS"
