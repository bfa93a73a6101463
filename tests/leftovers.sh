#!/bin/sh
# Runs a test command and then checks that it left nothing behind: nothing in the run's
# own temporary folder (every test program makes and removes a folder of its own there),
# nothing in /tmp, nothing new of this user in /dev/shm, and no change to the user's own
# folders of the program (settings, data, user catalogues).
#   tests/leftovers.sh COMMAND [ARGS...]
# The command's exit status is kept; a leftover makes the status 1.
#
# What is found in /tmp is the tests' own: the command runs with a /tmp of its own
# (tests/private_tmp.sh), so that a program the user runs meanwhile, writing to /tmp, is
# not counted. The command and everything it starts also get a runtime folder of their
# own (XDG_RUNTIME_DIR: the sound library's and the X tools' folders land there). Where
# no private /tmp can be made (in a chroot, or a container that refuses namespaces), the
# run says why, and every new entry of this user in /tmp that is still there a moment
# after the command ends counts.
#
# /dev/shm (semaphores and shared memory objects) is the machine's own either way: every
# entry of this user there that was not there before the command, and is still there a
# moment after it ends, counts. The clock library's objects of another test run still
# running (tests/screenshot/xvfb_session.h: named after the test process's folder, which
# names its run's folder) are that run's.
set -u
here=$(cd "$(dirname "$0")" && pwd)
run=$(mktemp -d "${TMPDIR:-/tmp}/nx_run_XXXXXX") || exit 1
me=$(id -u)
mkdir "$run/tmp" "$run/runtime" "$run/root"
chmod 700 "$run/runtime"
chmod 1777 "$run/root"

user_folders() {
    for d in "$HOME/.config/nimbolux" "$HOME/.local/share/nimbolux" "$HOME/Tolvar Works"; do
        [ -e "$d" ] && find "$d" -printf '%p %s %T@\n' 2>/dev/null
    done | sort
}

# The top-level entries of /tmp that hold what the command needs (this run's folder,
# the current folder, the source tree), kept visible in its private /tmp.
keep=""
for p in "$run" "$(pwd -P)" "$(cd "$here/.." && pwd -P)"; do
    case "$p" in
    /tmp/*) top=${p#/tmp/}; top=${top%%/*}
            case " $keep " in *" $top "*) ;; *) keep="$keep $top" ;; esac ;;
    esac
done

# The X server's socket folders and locks are its housekeeping, not the tests' files.
not_x() { grep -v -e '/\.X11-unix$' -e '/\.ICE-unix$' -e '/\.X[0-9]*-lock$'; }

# Entries of /dev/shm, without the clock objects of other runs (their names hold the path of
# their run's folder, '/' turned to '.').
own_clock="nx_clock$(echo "$run" | tr / .)."
shm_entries() {
    [ -d /dev/shm ] || return 0
    find /dev/shm -mindepth 1 -maxdepth 1 -user "$me" 2>/dev/null |
        awk -v own="$own_clock" '{ n = $0; sub(/^\/dev\/shm\/(sem\.)?/, "", n) }
            n !~ /^nx_clock\./ || index(n, own) == 1' | sort
}

user_folders > "$run/user"
shm_entries > "$run/shm_before"
export TMPDIR="$run/tmp" XDG_RUNTIME_DIR="$run/runtime"
# shellcheck disable=SC2086
why=$("$here/private_tmp.sh" "$run/root" $keep -- true 2>&1)
made=$?
if [ $made = 0 ]; then
    private=yes
    # shellcheck disable=SC2086
    "$here/private_tmp.sh" "$run/root" $keep -- "$@"
    status=$?
else
    private=no
    why=$(echo "$why" | tr '\n' ' ' | sed 's/ *$//')
    echo "No private /tmp could be made here: ${why:-private_tmp.sh exited $made}. Every new entry of this user in /tmp counts."
    # Entries of other test runs (their own folders, which they remove), the compiler's
    # temporary files and the X server's folders and locks are not this run's.
    tmp_entries() {
        find /tmp -mindepth 1 -maxdepth 1 -user "$me" ! -path "$run" ! -name 'nx_run_*' ! -name 'nx_test_*' \
            ! -name 'cc??????*' 2>/dev/null | not_x | sort
    }
    tmp_entries > "$run/before"
    "$@"
    status=$?
fi

bad=0
left=$(find "$run/tmp" "$run/runtime" -mindepth 1 -maxdepth 1 2>/dev/null)
if [ -n "$left" ]; then
    echo "Left in the tests' temporary folders:"; echo "$left" | head -n 20; bad=1
fi
if ! user_folders | cmp -s - "$run/user"; then
    echo "The tests changed the user's own folders:"
    user_folders | diff "$run/user" - | head -n 20; bad=1
fi
if [ $private = yes ]; then
    for k in $keep; do rmdir "$run/root/$k" 2>/dev/null; done
    find "$run/root" -mindepth 1 -maxdepth 1 | sed "s|^$run/root|/tmp|" | not_x > "$run/kept"
else
    # Other programs' short-lived files come and go: only what is still there a moment
    # later counts.
    tmp_entries | comm -13 "$run/before" - > "$run/new"
    : > "$run/kept"
    if [ -s "$run/new" ]; then
        sleep 2
        tmp_entries | comm -13 "$run/before" - | comm -12 "$run/new" - > "$run/kept"
    fi
fi
if [ -s "$run/kept" ]; then
    echo "New in /tmp after the tests:"; head -n 20 "$run/kept"; bad=1
fi
# Only what is still there a moment later counts here too.
shm_entries | comm -13 "$run/shm_before" - > "$run/shm_new"
if [ -s "$run/shm_new" ]; then
    sleep 2
    shm_entries | comm -13 "$run/shm_before" - | comm -12 "$run/shm_new" - > "$run/shm_kept"
    if [ -s "$run/shm_kept" ]; then
        echo "New in /dev/shm after the tests:"; head -n 20 "$run/shm_kept"; bad=1
    fi
fi
rm -rf "$run"
[ $bad = 0 ] || { echo "FAILED: the tests left files behind"; [ $status != 0 ] || status=1; }
exit $status
