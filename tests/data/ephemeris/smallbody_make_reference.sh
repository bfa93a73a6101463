#!/bin/sh
# Makes smallbody_reference.txt with the Swiss Ephemeris (see
# smallbody_make_reference.c). Needs libswe-dev and swe-basic-data (Debian);
# not part of the build: run by hand when the reference must change.
set -e
cd "$(dirname "$0")"
ephe=$(mktemp -d)
for f in /usr/share/libswe/ephe/*; do ln -s "$f" "$ephe/"; done
rm -f "$ephe/seorbel.txt"
# The comet as a fictitious body: epoch, equinox, M0, a, e, perihelion, node, i.
echo "2460900.5, J2000, 359.8, 17.8, 0.967, 111.3, 58.4, 162.2, comet" > "$ephe/seorbel.txt"
cc -O2 -o /tmp/smallbody_make_reference smallbody_make_reference.c -lswe -lm
/tmp/smallbody_make_reference "$ephe" > smallbody_reference.txt
rm -rf "$ephe"
