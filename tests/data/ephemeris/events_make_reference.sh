#!/bin/sh
# Makes events_reference.txt with the Swiss Ephemeris (see
# events_make_reference.c). Needs libswe-dev and swe-basic-data (Debian);
# not part of the build: run by hand when the reference must change.
set -e
cd "$(dirname "$0")"
cc -O2 -o /tmp/events_make_reference events_make_reference.c -lswe -lm
/tmp/events_make_reference > events_reference.txt
