#!/bin/sh
# Fetches the pinned sources of the deep-sky catalogue (cached) and runs the builder.
#   build_deepsky.sh <builder> <output folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
nebulae="$("$fetch" deb stellarium-data 0.22.2-1)/usr/share/stellarium/nebulae/default"
mkdir -p "$2"
raw="$2/.nebulae-catalogue.$$"
trap 'rm -f "$raw"' EXIT
gzip -dc "$nebulae/catalog.dat" > "$raw"
"$1" "$raw" "$nebulae/names.dat" "$here/active_sources.tsv" "$2"
