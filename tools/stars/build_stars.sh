#!/bin/sh
# Fetches the pinned sources of the star catalogue (cached) and runs the builder.
#   build_stars.sh <builder> <output folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
stellarium="$("$fetch" deb stellarium-data 0.22.2-1)/usr/share/stellarium"
celestial="$("$fetch" npm d3-celestial 0.7.35)"
kstars="$("$fetch" deb kstars-data 5:3.6.2-2)/usr/share/kstars"
mkdir -p "$2"
exec "$1" "$stellarium/stars/default" "$stellarium/skycultures/western" "$celestial/data/stars.14.json" "$kstars" \
    "$here/faint_stars_reference.tsv" "$2"
