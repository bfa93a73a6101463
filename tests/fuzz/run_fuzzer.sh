#!/bin/sh
# Runs one fuzzer for FUZZ_SECONDS on its seeds and corpus, with a per-input time limit so
# that hangs show. Prints one line: the fuzzer's name and its last status, or FAILED.
#   run_fuzzer.sh build-fuzz/fuzz/fuzz_NAME
set -u
f="$1"
n=$(basename "$f")
out=build-fuzz
mkdir -p "$out/corpus/$n" "$out/crashes/$n"
seeds=""
for d in tests/fuzz/seeds/$n $out/fuzz/seeds/$n; do [ -d "$d" ] && seeds="$seeds $d"; done
# shellcheck disable=SC2086
if QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$f" -max_total_time="${FUZZ_SECONDS:-60}" \
      -timeout=25 -rss_limit_mb=4096 -artifact_prefix="$out/crashes/$n/" \
      "$out/corpus/$n" $seeds > "$out/$n.log" 2>&1; then
    last=$(grep -E "^(#[0-9]+|Done)" "$out/$n.log" | tail -n 1)
    note=""
    [ -n "$seeds" ] || note=" (no seeds)"
    echo "== $n: clean$note: $last"
else
    echo "== $n: FAILED: see $out/$n.log and $out/crashes/$n/"
    exit 1
fi
