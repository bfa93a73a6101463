#!/bin/sh
# Cases of tests/clang_check.sh, on a small tree of its own: a source that clang refuses
# and g++ accepts (a lambda capturing a structured binding) fails the check, which names it
# and no other; the tests' and the benchmarks' sources are not checked, the fuzzers' are;
# a mended source passes, and a unit is checked again when its header changes.
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/nx_clang_check_XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fails=0
passed=0
ok() { echo "ok: $1"; passed=$((passed + 1)); }
failed() { echo "FAILED: $1"; echo "$out" | sed 's/^/    /'; fails=$((fails + 1)); }

src=$work/src
mkdir -p "$src/tests/fuzz" "$src/bench" "$src/lib" "$work/build"
cp "$here/clang_check.sh" "$src/tests/"
refused='#include <map>
int Sum(const std::map<int, int>& m)
{
    int s = 0;
    for (const auto& [k, v] : m) {
        auto add = [&] { return k + v; };
        s += add();
    }
    return s;
}'
mended='#include <map>
int Sum(const std::map<int, int>& m)
{
    int s = 0;
    for (const auto& entry : m) {
        const int k = entry.first, v = entry.second;
        auto add = [&] { return k + v; };
        s += add();
    }
    return s;
}'
echo '#define NX_LIMIT 3' > "$src/lib/limit.h"
printf '#include "limit.h"\nint Limit() { return NX_LIMIT; }\n' > "$src/lib/good.cpp"
echo "$refused" > "$src/lib/refused.cpp"
echo "$refused" > "$src/tests/refused_test.cpp"
echo "$refused" > "$src/bench/refused_bench.cpp"
echo "$refused" > "$src/tests/fuzz/fuzz_refused.cpp"
# The compile commands as CMake writes them (a launcher, a quoted definition).
{
    echo "["
    for f in lib/good.cpp lib/refused.cpp tests/refused_test.cpp bench/refused_bench.cpp tests/fuzz/fuzz_refused.cpp; do
        o=$(echo "$f" | tr / _).o
        printf '{\n  "directory": "%s",\n  "command": "/usr/bin/ccache /usr/bin/c++ -DNX_NAME=\\"x y\\" -I%s/lib -std=c++20 -Werror -o %s -c %s",\n  "file": "%s"\n},\n' \
            "$work/build" "$src" "$o" "$src/$f" "$src/$f"
    done
    echo "]"
} > "$work/build/compile_commands.json"

out=$(sh "$src/tests/clang_check.sh" "$work/build" 2 2>&1)
got=$?
named=$(echo "$out" | sed -n '/^FAILED: clang refuses/,$s/^  //p' | sed "s|^$src/||" | sort | tr '\n' ' ')
if [ $got = 1 ] && [ "$named" = "lib/refused.cpp tests/fuzz/fuzz_refused.cpp " ]; then
    ok "the refused sources of the program and the fuzzers fail the check, named"
else
    failed "the refused sources: exit $got (wanted 1), named [$named]"
fi
if echo "$out" | grep -q "refused.cpp:6:.*error"; then ok "clang's own error is shown"; else failed "clang's error is not shown"; fi

echo "$mended" > "$src/lib/refused.cpp"
echo "$mended" > "$src/tests/fuzz/fuzz_refused.cpp"
out=$(sh "$src/tests/clang_check.sh" "$work/build" 2 2>&1)
got=$?
if [ $got = 0 ]; then ok "mended sources pass"; else failed "mended sources: exit $got"; fi

# A header that clang refuses now: the unit that includes it is checked again.
echo '#define NX_LIMIT [] { int a[2] = {}; auto [x, y] = a; return [&] { return x + y; }(); }()' > "$src/lib/limit.h"
out=$(sh "$src/tests/clang_check.sh" "$work/build" 2 2>&1)
got=$?
if [ $got = 1 ] && echo "$out" | grep -qx "  $src/lib/good.cpp"; then ok "a changed header is checked"; else
    failed "a changed header: exit $got"; fi

# No compile commands: the check cannot run, and says so.
out=$(sh "$src/tests/clang_check.sh" "$work" 2 2>&1)
got=$?
if [ $got = 2 ]; then ok "no compile commands"; else failed "no compile commands: exit $got (wanted 2)"; fi

echo "$passed passed, $fails failed"
[ $fails = 0 ]
