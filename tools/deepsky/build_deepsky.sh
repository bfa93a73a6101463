#!/bin/sh
# Fetches the pinned sources of the deep-sky catalogue (cached) and runs the builder.
#   build_deepsky.sh <builder> <catalogue folder> <picture folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
nebulae="$("$fetch" deb stellarium-data 0.22.2-1)/usr/share/stellarium/nebulae/default"
clouds="$("$fetch" deb kstars-data 5:3.6.2-2)/usr/share/kstars"
mkdir -p "$2" "$3"
raw="$2/.nebulae-catalogue.$$"
trap 'rm -f "$raw"' EXIT
gzip -dc "$nebulae/catalog.dat" > "$raw"
"$1" "$raw" "$nebulae/names.dat" "$nebulae/outlines.dat" "$clouds/lmc.dat" "$clouds/smc.dat" \
    "$here/active_sources.tsv" "$2" "$3"
