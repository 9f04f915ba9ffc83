#!/usr/bin/env bash
# A logged-in hall whose gate goes away, seen from outside: the demo servers of scripts/run, the
# hall started from its program folder at log level 2 under strace (from its start: a tracer may
# trace its own child where it may not attach to another process), the demo account logged in,
# then the demo gate ended. The hall's connect calls to the gate's port within the span of the
# outage are counted by their time stamps and its log's growth is measured; then the gate comes
# back on the same port and the time until the hall has logged in again is taken (from the gate
# listening to its "login account=" line).
#
#   gate_outage_test.sh <source folder> <build folder> [<seconds>] [<gate program>]
#
# <seconds> is the span of the outage (default 60); <gate program> the local_gate that comes back
# (default the build's own; it must take --port). It prints the figures and fails when the hall
# dials more than 10 + seconds/4 times (25 in a minute), its log grows by more than 6 lines and
# one a minute, or it is not logged in again within 6 s of the gate's return. Where strace may not
# trace at all (ptrace refused: a container's policy, or kernel.yama.ptrace_scope 2 or 3) it says
# so on a SKIP line and ends with 77, which the suite counts as skipped.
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
kSkipped=77
clear_shots
make_home gate_outage
# Tracing a child of one's own is what the count needs; where even that is refused, the count
# cannot be made here, which says nothing of the hall.
if ! strace -f -qq -o /dev/null -e trace=connect true 2>"$tmp/strace_probe.err"; then
  echo "SKIP: strace cannot trace a program it starts here: $(head -1 "$tmp/strace_probe.err")"
  exit $kSkipped
fi
fail_logs=("$work/hall.log" "$work/gate.log" "$tmp/run.out")

# The gate that comes back and the traced hall are this script's own, ended by their ids (scripts/run
# ends a hall of its folder as well when it is ended).
gate2=
tracer=
end_outage() {
  [ -z "$tracer" ] || { kill "$tracer" 2>/dev/null || true; wait "$tracer" 2>/dev/null || true; }
  [ -z "$gate2" ] || { kill "$gate2" 2>/dev/null || true; wait "$gate2" 2>/dev/null || true; }
  end_run
}
trap end_outage EXIT
# scripts/run's gate, among the servers it started.
gate_pid() {
  local p
  for p in $(cat "$work/servers.pid"); do
    [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$build/bin/local_gate" ] && { echo "$p"; return 0; }
  done
  return 1
}
now() { date +%s.%N; }

# --- the hall, logged in: the servers as scripts/run starts them, the hall as it would, traced
start_run --servers-only
wait_for 120 test -f "$work/ready" || fail "the servers did not start"
use_run_display
fail_logs+=("$tmp/connect.trace")
# The sanitizer build's leak check cannot run under a tracer and would end the hall with 1.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
(cd "$folder" && TARVIX_LOG_LEVEL=2 exec strace -f -qq -ttt -e trace=connect \
   -o "$tmp/connect.trace" ./tarvix) 2>>"$work/hall.log" &
tracer=$!
wait_login
click $((login_x + 200)) $((login_y + 162))
xdotool type --delay 40 demo01
click $((login_x + 200)) $((login_y + 206))
xdotool type --delay 40 demo1234
click $((login_x + 261)) $((login_y + 294))
wait_for 60 has_line "$work/hall.log" "登录成功" || fail "the login did not succeed"
wait_for 60 pixel_is $((main_x + 560)) $((main_y + 199)) green || fail "the plan tree did not fill"
sleep 3  # what the login started has settled
gate=$(gate_pid) || fail "no gate process"
gate_port=$(sed -n 's/^port=//p' "$work/gate.log")
has_line "$tmp/connect.trace" "connect(.*htons($gate_port)" ||
  fail "the trace holds no connect to the gate: the hall was not traced"
shot logged_in

# --- the gate goes away for the span; the hall's dialling (the trace's lines stamped within it)
# and its log are watched
lines_before=$(wc -l < "$work/hall.log")
bytes_before=$(wc -c < "$work/hall.log")
down=$(now)
kill "$gate"
sleep "$seconds"
lines_after=$(wc -l < "$work/hall.log")
bytes_after=$(wc -c < "$work/hall.log")
up=$(now)
# A line is "<pid> <seconds.micros> connect(...)", or the call's first half when another thread
# interrupted it ("... <unfinished ...>"), which still names the port.
connects=$(awk -v from="$down" -v to="$up" -v port="htons($gate_port)" \
  '$2 >= from && $2 < to && index($0, "connect(") && index($0, port) { n++ } END { print n + 0 }' \
  "$tmp/connect.trace")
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

# The hall closed with its close button and the confirmation; strace ends with its exit code.
confirm_close
wait_for 60 bash -c "! kill -0 $tracer 2>/dev/null" || fail "the hall did not end"
status=0
wait "$tracer" || status=$?
tracer=
[ "$status" -eq 0 ] || fail "the hall ended with $status"
echo "PASS"
