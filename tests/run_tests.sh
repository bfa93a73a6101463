#!/bin/sh
# Runs every test of a build folder (the current folder). The window-manager tier starts
# the program under a real window manager on its own X server, where a busy machine can
# keep a start from settling in time: when the only cases that failed are of that tier,
# they run once more, each alone, and the run passes only if they pass then. A failure
# anywhere else, or a tier case that fails twice, fails the run.
#   run_tests.sh JOBS
set -u
jobs="${1:?usage: run_tests.sh JOBS}"
ctest --output-on-failure -j "$jobs" --timeout 600 && exit 0
failed=Testing/Temporary/LastTestsFailed.log
[ -s "$failed" ] || exit 1
if grep -qv '^[0-9]*:WindowManager\.' "$failed"; then
    exit 1
fi
echo "Only window-manager cases failed; running them once more, each alone:"
sed 's/^[0-9]*:/  /' "$failed"
ctest --output-on-failure --rerun-failed --timeout 600
