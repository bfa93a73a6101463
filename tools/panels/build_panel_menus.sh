#!/bin/sh
# Fetches the pinned city list and location list (cached), unpacks the location list and
# runs the builder of the panels' menus and the location sets.
#   build_panel_menus.sh <builder> <sites.tsv> <data tree>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
stellarium="$("$here/../fetch/fetch_sources.sh" deb stellarium-data 0.22.2-1)/usr/share/stellarium/data"
cities="$("$here/../fetch/fetch_sources.sh" npm city-timezones 1.3.4)/data/cityMap.json"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gzip -dc "$stellarium/base_locations.bin.gz" >"$work/locations.bin"
"$1" "$2" "$3" "$cities" "$work/locations.bin" "$stellarium/regions-geoscheme.tab"
