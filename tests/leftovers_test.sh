#!/bin/sh
# Cases of tests/leftovers.sh: what the tests' own processes leave in /tmp or in their
# temporary folders fails the run; what another program writes to /tmp meanwhile does not.
#   tests/leftovers_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
probe=nx_leftover_probe_$$
fails=0
passed=0

# expect STATUS-WANTED "what" COMMAND...: runs COMMAND under the check and compares.
expect() {
    want=$1; what=$2; shift 2
    out=$("$here/leftovers.sh" "$@" 2>&1)
    got=$?
    if { [ "$want" = pass ] && [ $got != 0 ]; } || { [ "$want" = fail ] && [ $got = 0 ]; }; then
        echo "FAILED: $what: wanted $want, exit $got"; echo "$out" | sed 's/^/    /'; fails=$((fails + 1))
    else
        echo "ok: $what"; passed=$((passed + 1))
    fi
}

expect pass "a command that leaves nothing" true
expect fail "a file left in /tmp by the command" sh -c "touch /tmp/$probe"
expect fail "a folder left in /tmp by a child of the command" sh -c "(mkdir /tmp/$probe.d) & wait"
expect fail "a file left in the tests' temporary folder" sh -c 'touch "$TMPDIR/left"'
expect fail "a folder left in the runtime folder" sh -c 'mkdir "$XDG_RUNTIME_DIR/pulse"'
expect pass "the runtime folder is the run's own" sh -c '[ "$XDG_RUNTIME_DIR" != "'"${XDG_RUNTIME_DIR:-}"'" ] && [ -d "$XDG_RUNTIME_DIR" ]'
expect pass "an X server's socket folder" sh -c 'mkdir -p /tmp/.X11-unix'
expect fail "the command's own status is kept" false

# Another program of the same user writes to /tmp while the tests run, and keeps its file.
(sleep 1; touch "/tmp/$probe.other") &
writer=$!
expect pass "another program writing to /tmp during the run" sh -c 'sleep 3'
wait $writer
if [ -e "/tmp/$probe.other" ]; then passed=$((passed + 1)); else
    echo "FAILED: the other program's file did not land in /tmp"; fails=$((fails + 1)); fi
rm -f "/tmp/$probe.other"

for p in "/tmp/$probe" "/tmp/$probe.d"; do
    [ -e "$p" ] && { echo "FAILED: $p reached the real /tmp"; rm -rf "$p"; fails=$((fails + 1)); }
done
echo "$passed passed, $fails failed"
[ $fails = 0 ]
