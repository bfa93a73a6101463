#!/bin/sh
# Fetches the pinned packages of the planet and Earth maps (cached) and runs the builder.
#   build_models.sh <builder> <data root>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
planets="$("$here/../fetch/fetch_sources.sh" deb stellarium-data 0.22.2-1)"
earth="$("$here/../fetch/fetch_sources.sh" deb xplanet-images 1.3.1-3)"
exec "$1" "$2" "$planets/usr/share/stellarium/textures" "$earth/usr/share/xplanet/images"
