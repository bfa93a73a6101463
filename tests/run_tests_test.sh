#!/bin/sh
# Cases of tests/run_tests.sh, each in a build folder of its own whose cases are small
# shell commands labelled as a test program's: a case of test_wm or test_screenshot that
# fails once, parameterised or not, runs once more and the run passes, naming it; one that
# fails twice fails the run; a failure of any other program fails the run at once, however
# its case is named.
#   tests/run_tests_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/nx_runner_XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fails=0
passed=0

# A case that passes, fails once (then passes) or always fails, with its program's label.
# "once" keeps its mark in the build folder.
case_of() {
    name=$1; label=$2; how=$3
    case $how in
    pass) cmd='exit 0' ;;
    once) cmd='[ -e "mark.$0" ] && exit 0; : > "mark.$0"; exit 1' ;;
    fail) cmd='exit 1' ;;
    esac
    printf 'add_test([=[%s]=] "sh" "-c" [=[%s]=] "%s")\n' "$name" "$cmd" "$(echo "$name" | tr '/.' '__')"
    printf 'set_tests_properties([=[%s]=] PROPERTIES LABELS "%s")\n' "$name" "$label"
}

# check WHAT WANTED-STATUS WANTED-NAMED CASE...: CASE is "name|label|how"; WANTED-NAMED a
# case the run's last lines must name as failing its first run ("" for none).
check() {
    what=$1; want=$2; named=$3; shift 3
    dir="$work/$(echo "$what" | tr -c 'a-zA-Z0-9\n' '_')"
    mkdir -p "$dir"
    for c in "$@"; do
        case_of "${c%%|*}" "$(echo "$c" | cut -d'|' -f2)" "${c##*|}"
    done > "$dir/CTestTestfile.cmake"
    out=$(cd "$dir" && sh "$here/run_tests.sh" 4 2>&1)
    got=$?
    bad=""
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

check "all pass" 0 "" "Plain.Passes|test_tools|pass" "WindowManager.Passes|test_wm|pass"
check "a window-manager case that fails once" 0 "WindowManager.Once" \
    "WindowManager.Once|test_wm|once" "Plain.Passes|test_tools|pass"
# A parameterised case's name as ctest has it: the row's name, then its parameter.
check "a parameterised window-manager case that fails once" 0 "WindowManager/Rows.EachRow/Second  # GetParam() = 2" \
    "WindowManager/Rows.EachRow/First  # GetParam() = 1|test_wm|pass" \
    "WindowManager/Rows.EachRow/Second  # GetParam() = 2|test_wm|once"
check "cases of both X server programs that fail once" 0 "Screenshot.Once" \
    "Screenshot.Once|test_screenshot|once" "WindowManager/Rows.EachRow/Third|test_wm|once"
check "a window-manager case that fails twice" 1 "WindowManager.Always" \
    "WindowManager.Always|test_wm|fail" "WindowManager.Once|test_wm|once"
check "another program's case named like a window-manager case" 1 "" \
    "WindowManager.NotOfTheTier|test_tools|once" "WindowManager.Once|test_wm|once"
check "another program's case beside a window-manager case" 1 "" \
    "Plain.Fails|test_tools|fail" "WindowManager/Rows.EachRow/First|test_wm|once"

echo "$passed passed, $fails failed"
[ $fails = 0 ]
