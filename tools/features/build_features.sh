#!/bin/sh
# Fetches the pinned sources of the surface features (cached), unpacks the gazetteer
# and the location list, and runs the builder.
#   build_features.sh <builder> <texture folder> <icon drawing>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../fetch/location_sources.sh"
gzip -dc "$stellarium/nomenclature.dat" >"$work/nomenclature.txt"
mkdir -p "$2"
"$1" "$2" "$3" "$work/nomenclature.txt" "$work/locations.bin" "$cities"
