#!/bin/sh
# Pi has two homes: framework/constants.h for the program (with the shorter forms some
# places use on purpose) and ephemeris/k32_internal.h for the ephemeris library, which
# sits below the framework. This lists each line elsewhere that writes pi or two pi as a
# number, uses the C library's M_PI, defines a PI macro or gives a pi constant a value
# of its own, and fails when there is one.
#   one_pi.sh <source folder>
#
# Scanned: every source of the program, its tools and its benchmarks; not the tests,
# which check the program's numbers against values of their own.
set -u
src="${1:?usage: one_pi.sh <source folder>}"
cd "$src" || exit 2

pattern='3\.14159|6\.28318'
pattern="$pattern"'|(^|[^A-Za-z0-9_])M_PI([^A-Za-z0-9_]|$)'
pattern="$pattern"'|#[[:space:]]*define[[:space:]]+(M_)?PI([^A-Za-z0-9_]|$)'
pattern="$pattern"'|(^|[^A-Za-z0-9_])(k[A-Za-z]*Pi([A-Z0-9][A-Za-z0-9]*)?|pi)[[:space:]]*=[[:space:]]*[-+]?[0-9.]'

homes='^(framework/constants\.h|ephemeris/k32_internal\.h):'

found=$(find . -path ./tests -prune -o -path './build*' -prune -o -path ./.git -prune \
             -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.inc' \) -print |
        sed 's|^\./||' | sort |
        xargs grep -nE "$pattern" /dev/null |
        grep -vE "$homes")
if [ -n "$found" ]; then
    echo "Pi written outside framework/constants.h and ephemeris/k32_internal.h:"
    echo "$found"
    exit 1
fi
echo "Pi is defined only in its two homes."
