#!/bin/sh
# Fetches the pinned city list and location list (cached), unpacks the location list and
# runs the builder of the panels' menus and the location sets.
#   build_panel_menus.sh <builder> <sites.tsv> <data tree>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../fetch/location_sources.sh"
"$1" "$2" "$3" "$cities" "$work/locations.bin" "$stellarium/regions-geoscheme.tab"
