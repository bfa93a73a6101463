#!/bin/sh
# Fetches the pinned sources of the surface features (cached), unpacks the gazetteer
# and the location list, and runs the builder.
#   build_features.sh <builder> <texture folder> <icon drawing>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
stellarium="$("$here/../fetch/fetch_sources.sh" deb stellarium-data 0.22.2-1)/usr/share/stellarium/data"
cities="$("$here/../fetch/fetch_sources.sh" npm city-timezones 1.3.4)/data/cityMap.json"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gzip -dc "$stellarium/nomenclature.dat" >"$work/nomenclature.txt"
gzip -dc "$stellarium/base_locations.bin.gz" >"$work/locations.bin"
mkdir -p "$2"
"$1" "$2" "$3" "$work/nomenclature.txt" "$work/locations.bin" "$cities"
