#!/bin/sh
# Fetches the pinned Milky Way outlines (cached) and runs the builder.
#   build_milkyway.sh <builder> <CATALOGS folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
celestial="$("$here/../fetch/fetch_sources.sh" npm d3-celestial 0.7.35)"
mkdir -p "$2"
exec "$1" "$celestial/data" "$2"
