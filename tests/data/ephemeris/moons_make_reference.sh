#!/bin/sh
# Regenerates moons_reference.txt: planet-relative positions of the moons
# from the Debian swetest program (Swiss Ephemeris 2.10 with the swe-sat-data
# moon files, which are fitted to JPL's satellite ephemerides), geometric
# (no light time, no aberration), ICRS/J2000 equator, AU; and the planet's
# geometric distance from the Earth, AU, for turning position errors into
# angles as seen from the Earth.
# Needs: apt-get install swetest swe-sat-data swe-basic-data
# Columns: code  JD(TT)  x y z (moon - planet centre)  earth-planet distance
# Dates: 1950 Jan 1.0 TT and every 121.75 days after it to 2050 (301 dates).
# swe-sat-data holds the Martian moons, the Galilean moons, the eight major
# moons of Saturn, the five Uranian moons, Triton, Nereid and Charon; it has
# no file for the small Jovian moons or Phoebe, so these have no rows here.
set -e
START=2433282.5
STEP=121.75
N=301
run() {   # body options, then swetest prints one x y z line per date
  swetest -bj$START -n$N -s$STEP -j2000 -icrs -true -fx -head "$@" 2>/dev/null
}
for pair in 12:9401:4 13:9402:4 14:9501:9599 15:9502:9599 16:9503:9599 17:9504:9599 \
            30:9601:9699 31:9602:9699 32:9603:9699 33:9604:9699 34:9605:9699 35:9606:9699 36:9607:9699 37:9608:9699 \
            39:9701:9799 40:9702:9799 41:9703:9799 42:9704:9799 43:9705:9799 44:9801:9899 45:9802:9899 46:9901:9999; do
  code=${pair%%:*}; rest=${pair#*:}; m=${rest%%:*}; c=${rest#*:}
  tmp=$(mktemp -d)
  # a date the moon file does not cover prints an error line before a
  # stand-in value: mark that date's line as missing
  run -hel -pv -xv$m -eswe | awk '/rror/ { bad = 1; next } { print bad ? "- - -" : $0; bad = 0 }' > $tmp/m
  if [ "$c" = 4 ]; then run -hel -p4 > $tmp/c; run -p4 > $tmp/g
  else run -hel -pv -xv$c > $tmp/c; run -pv -xv$c > $tmp/g; fi
  paste $tmp/m $tmp/c $tmp/g | awk -v code=$code -v s=$START -v st=$STEP '
    NF == 9 && $1 ~ /^-?[0-9]/ && $4 ~ /^-?[0-9]/ && $7 ~ /^-?[0-9]/ {
      jd = s + (NR - 1) * st
      # the Phobos file gives unusable values after about 2025 without an error
      if (code == 12 && jd > 2461000) next
      printf "%d %.6f %.12f %.12f %.12f %.9f\n", code, jd, $1-$4, $2-$5, $3-$6, sqrt($7*$7+$8*$8+$9*$9)
    }'
  rm -rf $tmp
done
