#!/bin/sh
# Fetches the pinned planetarium data package (cached) and runs the asteroid builder.
#   build_asteroids.sh <builder> <output folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
kstars="$("$here/../fetch/fetch_sources.sh" deb kstars-data 5:3.6.2-2)/usr/share/kstars"
mkdir -p "$2"
exec "$1" "$kstars/asteroids.dat" "$2"
