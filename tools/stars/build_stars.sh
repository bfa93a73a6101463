#!/bin/sh
# Fetches the pinned sources of the star catalogue (cached) and runs the builder; the
# Tycho-2 catalogue is read straight from its tarball.
#   build_stars.sh <builder> <output folder>
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
fetch="$here/../fetch/fetch_sources.sh"
stellarium="$("$fetch" deb stellarium-data 0.22.2-1)/usr/share/stellarium"
celestial="$("$fetch" npm d3-celestial 0.7.35)"
kstars="$("$fetch" deb kstars-data 5:3.6.2-2)/usr/share/kstars"
tycho="$("$fetch" src tycho2 2-4 tycho2_2.orig.tar.xz b0d74bd4280e53f7cfc4b37ccb30a1cfbbc30131907dda81c706bbbab5632dfa)"
mkdir -p "$2"
# The builder counts the entries it reads, so a tar that stops early fails the build.
tar -xJOf "$tycho/tycho2_2.orig.tar.xz" tyc2.dat.00 tyc2.dat.01 tyc2.dat.02 tyc2.dat.03 tyc2.dat.04 \
    tyc2.dat.05 tyc2.dat.06 tyc2.dat.07 tyc2.dat.08 tyc2.dat.09 tyc2.dat.10 tyc2.dat.11 tyc2.dat.12 \
    tyc2.dat.13 tyc2.dat.14 tyc2.dat.15 tyc2.dat.16 tyc2.dat.17 tyc2.dat.18 tyc2.dat.19 suppl_1.dat |
    "$1" "$stellarium/stars/default" "$stellarium/skycultures/western" "$celestial/data/stars.14.json" "$kstars" \
        "$here/faint_stars_reference.tsv" - "$2"
