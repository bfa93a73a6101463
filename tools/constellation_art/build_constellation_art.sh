#!/bin/sh
# Fetches the pinned constellation pictures (cached) and runs the builder.
#   build_constellation_art.sh <builder> <CATALOGS folder> <picture folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
stellarium="$("$here/../fetch/fetch_sources.sh" deb stellarium-data 0.22.2-1)/usr/share/stellarium"
mkdir -p "$3"
exec "$1" "$stellarium/skycultures/western" "$2" "$3"
