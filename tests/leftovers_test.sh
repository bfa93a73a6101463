#!/bin/sh
# Cases of tests/leftovers.sh: what the tests' own processes leave in /tmp, in /dev/shm or
# in their temporary folders fails the run. With a private /tmp, what another program writes to
# /tmp meanwhile does not; without one (a chroot, a container that refuses namespaces),
# every new entry in /tmp counts, unless it is gone a moment after the run.
#   tests/leftovers_test.sh [REFUSER]
# REFUSER is a command that runs its arguments where no namespace can be made
# (tests/support/refuse_namespaces.c): where the tests have a private /tmp, the cases run
# once more under it, so that the way without one is checked too.
set -u
here=$(cd "$(dirname "$0")" && pwd)
probe=nx_leftover_probe_$$
fails=0
passed=0

ok() { echo "ok: $1"; passed=$((passed + 1)); }
failed() { echo "FAILED: $1"; fails=$((fails + 1)); }

# expect STATUS-WANTED "what" COMMAND...: runs COMMAND under the check and compares.
expect() {
    want=$1; what=$2; shift 2
    out=$("$here/leftovers.sh" "$@" 2>&1)
    got=$?
    if { [ "$want" = pass ] && [ $got != 0 ]; } || { [ "$want" = fail ] && [ $got = 0 ]; }; then
        failed "$what: wanted $want, exit $got"; echo "$out" | sed 's/^/    /'
    else
        ok "$what"
    fi
}

# Which way the check takes here, as it says itself.
case $("$here/leftovers.sh" true 2>&1) in
"No private /tmp could be made here: "*) private=no; echo "The tests share /tmp here." ;;
*) private=yes; echo "The tests have a /tmp of their own here." ;;
esac
[ -e /tmp/.X11-unix ] && had_x=yes || had_x=no

expect pass "a command that leaves nothing" true
expect fail "a file left in /tmp by the command" sh -c "touch /tmp/$probe"
expect fail "a folder left in /tmp by a child of the command" sh -c "(mkdir /tmp/$probe.d) & wait"
expect fail "a file left in the tests' temporary folder" sh -c 'touch "$TMPDIR/left"'
expect fail "a folder left in the runtime folder" sh -c 'mkdir "$XDG_RUNTIME_DIR/pulse"'
expect pass "the runtime folder is the run's own" sh -c '[ "$XDG_RUNTIME_DIR" != "'"${XDG_RUNTIME_DIR:-}"'" ] && [ -d "$XDG_RUNTIME_DIR" ]'
expect pass "an X server's socket folder" sh -c 'mkdir -p /tmp/.X11-unix'
expect fail "the command's own status is kept" false

# /dev/shm: what the command leaves there counts, the clock objects of its test programs
# among them (named after their folders, tests/screenshot/xvfb_session.h); what was there
# before, what is gone a moment after the run and another run's clock objects do not.
shm=/dev/shm/$probe
clock='nx_clock$(echo "$TMPDIR/nx_test_probe" | tr / .)'
expect fail "a shared memory object left in /dev/shm" sh -c ": > $shm"
expect fail "a semaphore left in /dev/shm by a child of the command" sh -c "(: > /dev/shm/sem.$probe) & wait"
expect fail "the clock objects of the run's own test program" sh -c ': > "/dev/shm/sem.'"$clock"'"'
: > "$shm.before"
expect pass "an entry of /dev/shm that was there before the run" sh -c "rm -f $shm.before; : > $shm.before"
(sleep 1; : > "$shm.brief"; sleep 1.5; rm -f "$shm.brief") &
writer=$!
expect pass "an entry of /dev/shm that is gone a moment after the run" sh -c 'sleep 2'
wait $writer
expect pass "the clock objects of another run's test program" \
    sh -c ": > /dev/shm/nx_clock.tmp.nx_run_other.tmp.nx_test_probe; : > /dev/shm/sem.nx_clock.tmp.nx_run_other.tmp.nx_test_probe"
rm -f "$shm" "$shm.before" "/dev/shm/sem.$probe" /dev/shm/*nx_clock*nx_test_probe

if [ $private = yes ]; then
    # Another program of the same user writes to /tmp while the tests run, and keeps its
    # file.
    (sleep 1; touch "/tmp/$probe.other") &
    writer=$!
    expect pass "another program writing to /tmp during the run" sh -c 'sleep 3'
    wait $writer
    if [ -e "/tmp/$probe.other" ]; then ok "the other program's file is in the real /tmp"; else
        failed "the other program's file did not land in /tmp"; fi
    rm -f "/tmp/$probe.other"
    for p in "/tmp/$probe" "/tmp/$probe.d"; do
        [ -e "$p" ] && { failed "$p reached the real /tmp"; rm -rf "$p"; }
    done
else
    # Another program's file comes while the tests run and goes a moment after they end.
    (sleep 1; touch "/tmp/$probe.brief"; sleep 1.5; rm -f "/tmp/$probe.brief") &
    writer=$!
    expect pass "another program's file in /tmp that is gone a moment after the run" sh -c 'sleep 2'
    wait $writer
    # The cases' own leftovers are in the real /tmp here.
    rm -rf "/tmp/$probe" "/tmp/$probe.d"
    [ $had_x = yes ] || rmdir /tmp/.X11-unix 2>/dev/null
fi
again=no
[ $# -gt 0 ] && [ $private = yes ] && again=yes
if [ $again = yes ]; then
    # The run names what kept it from making a private /tmp: here, the refused namespace.
    out=$("$1" "$here/leftovers.sh" true 2>&1)
    case $out in
    "No private /tmp could be made here: "*"Operation not permitted"*) ok "the run says why it has no private /tmp" ;;
    *) failed "the run does not say why it has no private /tmp"; echo "$out" | sed 's/^/    /' ;;
    esac
fi
echo "$passed passed, $fails failed"
status=0
[ $fails = 0 ] || status=1
if [ $again = yes ]; then
    echo "Once more where no namespace can be made:"
    "$1" sh "$here/leftovers_test.sh" || status=1
fi
exit $status
