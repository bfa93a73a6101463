#!/bin/sh
# Fetches the pinned sources of the constellation files (cached) and runs the builder.
#   build_constellations.sh <builder> <CATALOGS folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
stellarium="$("$fetch" deb stellarium-data 0.22.2-1)/usr/share/stellarium"
celestial="$("$fetch" npm d3-celestial 0.7.35)"
exec "$1" "$celestial/data" "$stellarium/skycultures/western" "$2"
