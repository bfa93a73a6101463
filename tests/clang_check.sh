#!/bin/sh
# Checks that clang, the compiler of the fuzzers (make fuzz), accepts every source that the
# fuzzers' build compiles: each translation unit of BUILD/compile_commands.json, but those of
# the tests (other than the fuzzers' own, tests/fuzz) and the benchmarks, is parsed by
# clang++ with its own flags (-fsyntax-only, no code made). The build itself uses g++, which
# accepts some sources clang refuses (a lambda capturing a structured binding, before clang
# 16): this check names such a file before the fuzzers' build meets it.
#   tests/clang_check.sh BUILD JOBS [CHECK-FOLDER]
# The checks run as a ninja build in CHECK-FOLDER (BUILD/clang-check when not given): a
# unit is checked again only when its command, its source or a header it includes changed.
# Exit status 1 when clang refuses a unit (each one named), 2 when the check cannot run.
set -u
build="${1:?usage: clang_check.sh BUILD JOBS [CHECK-FOLDER]}"
jobs="${2:?usage: clang_check.sh BUILD JOBS [CHECK-FOLDER]}"
build=$(cd "$build" && pwd) || exit 2
source=$(cd "$(dirname "$0")/.." && pwd -P)
check="${3:-$build/clang-check}"
commands="$build/compile_commands.json"
clang=$(command -v clang++) || { echo "clang_check: no clang++ (Debian package clang; make test installs it)" >&2; exit 2; }
command -v ninja >/dev/null 2>&1 || { echo "clang_check: no ninja (Debian package ninja-build)" >&2; exit 2; }
[ -f "$commands" ] || { echo "clang_check: no $commands (configure the build first)" >&2; exit 2; }
mkdir -p "$check" || exit 2

# The ninja file: one check a unit, its stamp named after the unit's object file. CMake
# writes each entry's "directory", "command" and "file" on lines of their own;
# the command is a shell command line, JSON-escaped. The compiler (after a launcher such as
# ccache) becomes clang++, its warnings are off (only what clang refuses counts), and no
# object is written.
awk -v clang="$clang" -v check="$check" -v source="$source/" '
function unjson(s) { gsub(/\\"/, "\"", s); gsub(/\\\\/, "\\", s); return s }
function ninja_val(s) { gsub(/\$/, "$$", s); return s }
function ninja_path(s) { s = ninja_val(s); gsub(/ /, "$ ", s); gsub(/:/, "$:", s); return s }
function value(line) { sub(/^ *"[a-z]*": "/, "", line); sub(/",? *$/, "", line); return unjson(line) }
BEGIN {
    print "rule check"
    print "  command = cd $dir && $cc $flags -fsyntax-only -w -MD -MF $out.d $src > $out.log 2>&1 && : > $out || { echo \"clang refuses $src:\"; cat $out.log; exit 1; }"
    print "  description = clang -fsyntax-only $src"
    print "  depfile = $out.d"
    print "  deps = gcc"
}
/^ *"directory": / { dir = value($0) }
/^ *"command": /   { cmd = value($0) }
/^ *"file": /      { file = value($0) }
/^ *}/ {
    rel = index(file, source) == 1 ? substr(file, length(source) + 1) : file
    if ((rel ~ /^tests\// && rel !~ /^tests\/fuzz\//) || rel ~ /^bench\//) { dir = cmd = file = ""; next }
    n = split(cmd, w, " ")
    k = 1
    if (w[k] ~ /(^|\/)ccache$/) k++
    if (w[k] ~ /(^|\/)(cc|gcc|gcc-[0-9]+)$/) cc = clang " -x c"
    else cc = clang
    flags = ""
    for (k++; k <= n; k++) {
        if (w[k] == "-o") { out = w[++k]; continue }
        if (w[k] == "-MF" || w[k] == "-MT" || w[k] == "-MQ") { k++; continue }
        if (w[k] == "-c" || w[k] == "-MD" || w[k] == "-MMD" || w[k] == "-Werror" || w[k] == file) continue
        flags = flags " " w[k]
    }
    if (out == "") out = rel
    stamp = check "/" out ".ok"
    print "build " ninja_path(stamp) ": check " ninja_path(file)
    print "  dir = " ninja_val(dir)
    print "  cc = " ninja_val(cc)
    print "  flags = " ninja_val(flags)
    print "  src = " ninja_val(file)
    units++
    dir = cmd = file = out = ""
}
END { if (!units) exit 1 }
' "$commands" > "$check/build.ninja.new" || {
    echo "clang_check: no translation units in $commands" >&2; exit 2; }
mv "$check/build.ninja.new" "$check/build.ninja"
units=$(grep -c '^build ' "$check/build.ninja")
echo "Checking that clang accepts the build's $units translation units (clang_check.sh; only changed ones are checked again)..."
if ninja -C "$check" -j "$jobs" -k 0 --quiet > "$check/ninja.log" 2>&1; then
    echo "clang accepts all $units translation units."
    exit 0
fi
grep -v -e '^ninja: ' -e '^FAILED: ' -e '^cd ' "$check/ninja.log" | head -n 200
refused=$(grep -c '^clang refuses ' "$check/ninja.log")
if [ "$refused" = 0 ]; then
    echo "clang_check: the check could not run:"; head -n 20 "$check/ninja.log"; exit 2
fi
echo "FAILED: clang refuses $refused of the build's translation units (make fuzz would not build):"
sed -n 's/^clang refuses \(.*\):$/  \1/p' "$check/ninja.log"
exit 1
