#!/bin/sh
# Fetches the pinned small-body list (cached) for the asteroids the craft met and runs the
# spacecraft builder.
#   build_spacecraft.sh <builder> <missions.txt> <output folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
kstars="$("$here/../fetch/fetch_sources.sh" deb kstars-data 5:3.6.2-2)/usr/share/kstars"
mkdir -p "$3"
exec "$1" "$2" "$3" "$kstars/asteroids.dat"
