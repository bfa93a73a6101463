#!/bin/sh
# Fetches the pinned constellation names (cached) and runs the keyword index builder.
#   build_keyword_index.sh <builder> <data tree> <books folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
celestial="$("$fetch" npm d3-celestial 0.7.35)"
exec "$1" "$2" "$celestial/data/constellations.json" "$3"
