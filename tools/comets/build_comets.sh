#!/bin/sh
# Fetches the pinned planetarium data packages (cached) and runs the comet builder.
#   build_comets.sh <builder> <CATALOGS folder> <INDEX folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
kstars="$("$fetch" deb kstars-data 5:3.6.2-2)/usr/share/kstars"
stellarium="$("$fetch" deb stellarium-data 0.22.2-1)/usr/share/stellarium"
mkdir -p "$2" "$3"
# The minor-planet comet list (magnitude terms H and slope) comes packed.
magnitudes="$2/.cometels.$$"
trap 'rm -f "$magnitudes"' EXIT
gzip -dc "$kstars/cometels.json.gz" > "$magnitudes"
"$1" "$kstars/comets.dat" "$stellarium/data/ssystem_1000comets.ini" "$magnitudes" "$2" "$3"
