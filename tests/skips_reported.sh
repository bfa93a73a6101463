#!/bin/sh
# Every case of the test programs that skips (GTEST_SKIP: a tool or a built file missing)
# is reported by ctest as skipped, not as passed: each case the programs' lists give ctest
# carries the pattern of the skip line (SKIP_REGULAR_EXPRESSION) or a skip's exit code
# (SKIP_RETURN_CODE).
#   tests/skips_reported.sh BUILD_TESTS_FOLDER
set -u
folder="${1:?usage: skips_reported.sh BUILD_TESTS_FOLDER}"
lists=0
cases=0
bad=""
for list in "$folder"/test_*_tests.cmake; do
    [ -f "$list" ] || continue
    lists=$((lists + 1))
    n=$(grep -c '^set_tests_properties(' "$list")
    cases=$((cases + n))
    missing=$(grep '^set_tests_properties(' "$list" | grep -v 'SKIP_REGULAR_EXPRESSION\|SKIP_RETURN_CODE' |
              sed 's/^set_tests_properties(\[=\[\([^]]*\)\]=\].*/\1/')
    if [ -n "$missing" ]; then
        bad="$bad$(basename "$list"):
$missing
"
    fi
done
if [ "$lists" = 0 ]; then
    echo "no case lists in $folder"
    exit 1
fi
if [ -n "$bad" ]; then
    echo "cases that ctest would report as passed when they skip:"
    printf '%s' "$bad" | sed 's/^/  /'
    exit 1
fi
echo "ok: the $cases cases of $lists programs report a skip as skipped"
