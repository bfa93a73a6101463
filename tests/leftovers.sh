#!/bin/sh
# Runs a test command and then checks that it left nothing behind: nothing in the run's
# own temporary folder (every test program makes and removes a folder of its own there),
# nothing new of this user's in /tmp, and no change to the user's own folders of the
# program (settings, data, user catalogues).
#   tests/leftovers.sh COMMAND [ARGS...]
# The command's exit status is kept; a leftover makes the status 1.
set -u
run=$(mktemp -d "${TMPDIR:-/tmp}/nx_run_XXXXXX") || exit 1
me=$(id -u)

user_folders() {
    for d in "$HOME/.config/nimbolux" "$HOME/.local/share/nimbolux" "$HOME/Tolvar Works"; do
        [ -e "$d" ] && find "$d" -printf '%p %s %T@\n' 2>/dev/null
    done | sort
}
# Entries of other test runs (their own folders, which they remove), the compiler's
# temporary files and the X server's socket folders and locks (the screenshot tests start
# one) are not this run's.
tmp_entries() {
    find /tmp -mindepth 1 -maxdepth 1 -user "$me" ! -path "$run" ! -name 'nx_run_*' ! -name 'nx_test_*' \
        ! -name 'cc??????*' ! -name '.X11-unix' ! -name '.ICE-unix' ! -name '.X*-lock' 2>/dev/null | sort
}

user_folders > "$run/user"
tmp_entries > "$run/before"
mkdir "$run/tmp"
TMPDIR="$run/tmp" "$@"
status=$?

bad=0
left=$(find "$run/tmp" -mindepth 1 -maxdepth 1 2>/dev/null)
if [ -n "$left" ]; then
    echo "Left in the tests' temporary folder:"; echo "$left" | head -n 20; bad=1
fi
if ! user_folders | cmp -s - "$run/user"; then
    echo "The tests changed the user's own folders:"
    user_folders | diff "$run/user" - | head -n 20; bad=1
fi
# Other programs' short-lived files come and go: only what is still there a moment later
# counts.
tmp_entries | comm -13 "$run/before" - > "$run/new"
if [ -s "$run/new" ]; then
    sleep 2
    tmp_entries | comm -13 "$run/before" - | comm -12 "$run/new" - > "$run/kept"
    if [ -s "$run/kept" ]; then
        echo "New in /tmp after the tests:"; head -n 20 "$run/kept"; bad=1
    fi
fi
rm -rf "$run"
[ $bad = 0 ] || { echo "FAILED: the tests left files behind"; [ $status != 0 ] || status=1; }
exit $status
