#!/bin/sh
# Cases of tests/run_tests.sh, each in a build folder of its own whose cases are small
# shell commands labelled as a test program's: a case of test_wm or test_screenshot that
# fails once, parameterised or not, runs once more and the run passes, naming it; one that
# fails twice fails the run; a failure of any other program fails the run at once, however
# its case is named. A case killed at its time limit leaves no folder in the run's temporary
# folder, as a test program's own folder (tests/support/private_folders.cpp) would be left
# by it, nor the clock library's objects in /dev/shm that its programs shared
# (tests/screenshot/xvfb_session.h); the folder another case leaves stays, with its objects,
# for the check of what the tests leave.
#   tests/run_tests_test.sh [TEST-PROGRAM]
# TEST-PROGRAM, a test program of the build: one case more runs it until it is killed at its
# time limit, so that the folder the program itself makes is checked too.
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-}
case $program in ""|/*) ;; *) program=$(pwd)/$program ;; esac
work=$(mktemp -d "${TMPDIR:-/tmp}/nx_runner_XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fails=0
passed=0

# A case that passes, fails once (then passes) or always fails, with its program's label.
# "once" keeps its mark in the build folder. "killed" makes a folder as a test program does
# (named for its case by the case's --gtest_filter: its name without a parameter) and is
# killed at its time limit, which ends a second after it has said so; "killed-once" is
# killed on its first run only; "leaves" passes and leaves its folder. "program" runs
# TEST-PROGRAM with the case's name as its filter, over and over, until it is killed: from
# its first line of output on, its folder is made.
case_of() {
    name=$1; label=$2; how=$3
    folder='d=$(mktemp -d "$TMPDIR/nx_test_XXXXXX") && printf %s "$1" > "$d/case"'
    # The clock objects that a test program's started programs share, named after its folder.
    folder="$folder"' && c=nx_clock$(echo "$d" | tr / .) && : > "/dev/shm/$c" && : > "/dev/shm/sem.$c"'
    case $how in
    pass) cmd='exit 0' ;;
    once) cmd='[ -e "mark.$0" ] && exit 0; : > "mark.$0"; exit 1' ;;
    fail) cmd='exit 1' ;;
    killed) cmd="$folder"' && echo folder made && exec sleep 600' ;;
    killed-once) cmd='[ -e "mark.$0" ] && exit 0; : > "mark.$0"; '"$folder"' && echo folder made && exec sleep 600' ;;
    leaves) cmd="$folder" ;;
    program) cmd='"$2" --gtest_filter="$1" --gtest_repeat=-1 | { read -r first && echo folder made; cat > /dev/null; }' ;;
    esac
    printf 'add_test([=[%s]=] "sh" "-c" [=[%s]=] "%s" [=[%s]=] [=[%s]=])\n' "$name" "$cmd" \
        "$(echo "$name" | tr '/.' '__')" "${name%%  #*}" "$program"
    printf 'set_tests_properties([=[%s]=] PROPERTIES LABELS "%s" TIMEOUT_AFTER_MATCH "1;folder made")\n' "$name" "$label"
}

# check WHAT WANTED-STATUS WANTED-NAMED WANTED-LEFT CASE...: CASE is "name|label|how";
# WANTED-NAMED a case the run's last lines must name as failing its first run ("" for
# none); WANTED-LEFT the case whose folder must be the only one left in the run's temporary
# folder ("" for none). When $said is set, the run's output must hold it.
said=""
check() {
    what=$1; want=$2; named=$3; left=$4; shift 4
    dir="$work/$(echo "$what" | tr -c 'a-zA-Z0-9\n' '_')"
    mkdir -p "$dir/tmp"
    for c in "$@"; do
        case_of "${c%%|*}" "$(echo "$c" | cut -d'|' -f2)" "${c##*|}"
    done > "$dir/CTestTestfile.cmake"
    out=$(cd "$dir" && TMPDIR="$dir/tmp" sh "$here/run_tests.sh" 4 2>&1)
    got=$?
    bad=""
    kept=$(for d in "$dir"/tmp/*; do [ -e "$d" ] && { cat "$d/case" 2>/dev/null && echo || echo "$d"; }; done)
    if [ "$kept" != "$left" ]; then
        bad="left in the temporary folder: [$kept], wanted [$left]"
    fi
    # The clock objects left: those of the folders left, two each.
    clocks=nx_clock$(echo "$dir/tmp/" | tr / .)
    objects=$(ls /dev/shm | grep -cF -e "$clocks")
    folders=$(ls "$dir/tmp" | grep -c '^nx_test_')
    if [ "$objects" != $((folders * 2)) ]; then
        bad="$bad; $objects clock objects left in /dev/shm for $folders folders"
    fi
    rm -f /dev/shm/*"$clocks"*
    if [ -n "$said" ] && ! echo "$out" | grep -qF -e "$said"; then
        bad="$bad; the run does not say: $said"
    fi
    if [ "$want" = 0 ] && [ $got != 0 ]; then bad="exit $got, wanted 0"; fi
    if [ "$want" != 0 ] && [ $got = 0 ]; then bad="exit 0, wanted a failure"; fi
    if [ -n "$named" ] && ! echo "$out" | sed -n '/their first/,$p' | grep -qFx "  $named"; then
        bad="$bad; $named is not named as failing its first run"
    fi
    if [ -n "$bad" ]; then
        echo "FAILED: $what: $bad"; echo "$out" | sed 's/^/    /'; fails=$((fails + 1))
    else
        echo "ok: $what"; passed=$((passed + 1))
    fi
}

check "all pass" 0 "" "" "Plain.Passes|test_tools|pass" "WindowManager.Passes|test_wm|pass"
check "a window-manager case that fails once" 0 "WindowManager.Once" "" \
    "WindowManager.Once|test_wm|once" "Plain.Passes|test_tools|pass"
# A parameterised case's name as ctest has it: the row's name, then its parameter.
check "a parameterised window-manager case that fails once" 0 "WindowManager/Rows.EachRow/Second  # GetParam() = 2" "" \
    "WindowManager/Rows.EachRow/First  # GetParam() = 1|test_wm|pass" \
    "WindowManager/Rows.EachRow/Second  # GetParam() = 2|test_wm|once"
check "cases of both X server programs that fail once" 0 "Screenshot.Once" "" \
    "Screenshot.Once|test_screenshot|once" "WindowManager/Rows.EachRow/Third|test_wm|once"
check "a window-manager case that fails twice" 1 "WindowManager.Always" "" \
    "WindowManager.Always|test_wm|fail" "WindowManager.Once|test_wm|once"
check "another program's case named like a window-manager case" 1 "" "" \
    "WindowManager.NotOfTheTier|test_tools|once" "WindowManager.Once|test_wm|once"
check "another program's case beside a window-manager case" 1 "" "" \
    "Plain.Fails|test_tools|fail" "WindowManager/Rows.EachRow/First|test_wm|once"
# Killed at the time limit: the killed cases' folders go, parameterised or not, on a first
# or a second run; the folder of a case that was not killed stays, named like one that was.
check "cases killed at their time limit, beside one that leaves its folder" 1 "" "Plain.Leaves" \
    "Plain.Killed|test_tools|killed" "Plain/Rows.EachRow/First  # GetParam() = 1|test_tools|killed" \
    "Plain.Leaves|test_tools|leaves" "Plain.Leaves/Not|test_tools|killed"
check "a window-manager case killed at its time limit on both runs" 1 "WindowManager.Killed" "" \
    "WindowManager.Killed|test_wm|killed"
check "a window-manager case killed at its time limit once" 0 "WindowManager/Rows.EachRow/Once  # GetParam() = 1" "" \
    "WindowManager/Rows.EachRow/Once  # GetParam() = 1|test_wm|killed-once"
if [ -n "$program" ]; then
    # Its folder was there to be removed: the program did not end before it was killed.
    said="the folder of RunnerProbe.KilledAtItsTimeLimit, which was killed at its time limit"
    check "a test program killed at its time limit" 1 "" "" "RunnerProbe.KilledAtItsTimeLimit|test_tools|program"
fi

echo "$passed passed, $fails failed"
[ $fails = 0 ]
