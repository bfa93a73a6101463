#!/bin/sh
# Runs every test of a build folder (the current folder). The window-manager tier starts
# the program under a real window manager on its own X server, where a busy machine can
# keep a start from settling in time: when the only cases that failed are of that tier,
# they run once more, each alone, and the run passes only if they pass then. A failure
# anywhere else, or a tier case that fails twice, fails the run. Every case that failed its
# first run is named at the end, with their count, so that a case that fails now and then
# is seen even when its second run passes.
#   run_tests.sh JOBS
set -u
jobs="${1:?usage: run_tests.sh JOBS}"
ctest --output-on-failure -j "$jobs" --timeout 600 && exit 0
failed=Testing/Temporary/LastTestsFailed.log
[ -s "$failed" ] || exit 1
first=$(sed 's/^[0-9]*://' "$failed")
count=$(echo "$first" | wc -l)
if grep -qv '^[0-9]*:WindowManager\.' "$failed"; then
    exit 1
fi
echo "Only window-manager cases failed; running them once more, each alone:"
echo "$first" | sed 's/^/  /'
ctest --output-on-failure --rerun-failed --timeout 600
status=$?
if [ $status = 0 ]; then
    echo "Passed on their second run, after failing their first ($count):"
else
    echo "Failed their first run ($count; those failing again are listed above):"
fi
echo "$first" | sed 's/^/  /'
exit $status
