#!/bin/sh
# Fetches the pinned nebula catalogue (cached) and builds the landmark file.
#   build_ds_sky.sh <builder> <authored list> <output file>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
nebulae="$("$fetch" deb stellarium-data 0.22.2-1)/usr/share/stellarium/nebulae/default"
mkdir -p "$(dirname "$3")"
raw="$3.catalogue.$$"
trap 'rm -f "$raw"' EXIT
gzip -dc "$nebulae/catalog.dat" > "$raw"
"$1" "$raw" "$nebulae/names.dat" "$2" "$3"
