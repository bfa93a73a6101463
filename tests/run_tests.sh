#!/bin/sh
# Runs every test of a build folder (the current folder). The cases of the test programs
# that start the built program on an X server of their own (test_wm, under a real window
# manager, and test_screenshot) share the machine with everything else that runs: a busy
# machine can keep a start from settling in time. When the only cases that failed are of
# those programs, they run once more, each alone, and the run passes only if they pass
# then. A failure anywhere else, or such a case that fails twice, fails the run. Which
# program a case belongs to is asked of ctest (each case carries its program's name as a
# label, tests/CMakeLists.txt), not read from the case's name, so that parameterised cases
# count as their program's too. Every case that failed its first run is named at the end,
# with their count, so that a case that fails now and then is seen even when its second run
# passes. Every other case has one run: it is made to pass however busy the machine is.
#
# A case that ctest kills at its time limit cannot remove the folder its test program made
# in the temporary folder (tests/support/private_folders.cpp: the folder names its case in
# a file "case"). After each ctest run, the folders of the cases it killed are removed, and
# named, with the clock library's objects in /dev/shm that the case's programs shared
# (tests/screenshot/xvfb_session.h: named after the folder, '/' turned to '.'); any other
# folder stays for the check of what the tests leave (tests/leftovers.sh).
#   run_tests.sh JOBS
set -u
jobs="${1:?usage: run_tests.sh JOBS}"
second_run_programs="test_wm test_screenshot"
tmp="${TMPDIR:-/tmp}"
out=$(mktemp "$tmp/nx_ctest_XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT

# ctest ARGS...: runs ctest, its output shown and kept in $out, then removes the folders of
# the cases it killed at their time limit; ctest's status.
ctest_run() {
    status_file="$out.status"
    { command ctest "$@"; echo $? > "$status_file"; } | tee "$out"
    status=$(cat "$status_file"); rm -f "$status_file"
    # The summary's lines "  NUMBER - NAME (Timeout)". A parameterised case's name ends with
    # its parameter ("  # GetParam() = ..."), which its --gtest_filter does not have.
    sed -n '/^The following tests FAILED:$/,$s/^[[:space:]]*[0-9][0-9]* - \(.*\) (Timeout)$/\1/p' "$out" |
        sed 's/  # .*$//' | while IFS= read -r killed; do
        for d in "$tmp"/nx_test_*; do
            [ -d "$d" ] && [ ! -L "$d" ] && [ -f "$d/case" ] && [ ! -L "$d/case" ] || continue
            [ "$(cat "$d/case")" = "$killed" ] || continue
            rm -rf "$d"
            clock=nx_clock$(echo "$d" | tr / .)
            rm -f "/dev/shm/$clock" "/dev/shm/sem.$clock"
            echo "Removed $d, the folder of $killed, which was killed at its time limit."
        done
    done
    return "$status"
}

ctest_run --output-on-failure -j "$jobs" --timeout 600 && exit 0
failed=Testing/Temporary/LastTestsFailed.log
[ -s "$failed" ] || exit 1
first=$(sed 's/^[0-9]*://' "$failed")
count=$(echo "$first" | wc -l)

# The names of the cases that may have a second run, one a line.
may=$(for program in $second_run_programs; do
    ctest -N -L "^$program\$" | sed -n 's/^ *Test *#[0-9]*: //p'
done)
others=$(echo "$first" | while IFS= read -r name; do
    echo "$may" | grep -qFx -e "$name" || echo "$name"
done)
if [ -n "$others" ]; then
    echo "Failed, and not of a program whose cases may run twice ($second_run_programs):"
    echo "$others" | sed 's/^/  /'
    exit 1
fi
echo "Only cases of $second_run_programs failed; running them once more, each alone:"
echo "$first" | sed 's/^/  /'
ctest_run --output-on-failure --rerun-failed --timeout 600
status=$?
if [ $status = 0 ]; then
    echo "Passed on their second run, after failing their first ($count):"
else
    echo "Failed their first run ($count; those failing again are listed above):"
fi
echo "$first" | sed 's/^/  /'
exit $status
