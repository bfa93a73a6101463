#!/bin/sh
# Fetches the pinned sources of the deep-sky catalogue (cached) and runs the builder.
#   build_deepsky.sh <builder> <catalogue folder> <picture folder> <gallery folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
stellarium="$("$fetch" deb stellarium-data 0.22.2-1)"
nebulae="$stellarium/usr/share/stellarium/nebulae/default"
docs="$stellarium/usr/share/doc/stellarium-data"
clouds="$("$fetch" deb kstars-data 5:3.6.2-2)/usr/share/kstars"
mkdir -p "$2" "$3" "$4"
raw="$2/.nebulae-catalogue.$$"
credits="$2/.nebulae-credits.$$"
trap 'rm -f "$raw" "$credits"' EXIT
gzip -dc "$nebulae/catalog.dat" > "$raw"
# The package's statements of the pictures' licences: its credits and its copyright file.
{ gzip -dc "$docs/CREDITS.md.gz"; cat "$docs/copyright"; } > "$credits"
# The gallery's pages of photographs are made anew each time.
rm -rf "$4/PHOTOS"
"$1" "$raw" "$nebulae/names.dat" "$nebulae/outlines.dat" "$clouds/lmc.dat" "$clouds/smc.dat" \
    "$here/active_sources.tsv" "$2" "$3" "$nebulae" "$here/photo_licences.tsv" "$credits" "$4" \
    "$here/gallery_start.htm" "$here/gallery_order.dat"
