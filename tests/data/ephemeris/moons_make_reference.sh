#!/bin/sh
# Regenerates moons_reference.txt: planet-relative positions of the moons
# from the Debian swetest program (Swiss Ephemeris 2.10 with the swe-sat-data
# moon files, which are fitted to JPL's satellite ephemerides), geometric
# (no light time, no aberration), ICRS/J2000 equator, AU; and the planet's
# geometric distance from the Earth, AU, for turning position errors into
# angles as seen from the Earth.
# Needs: apt-get install swetest swe-sat-data swe-basic-data
# Columns: code  JD(TT)  x y z (moon - planet centre)  earth-planet distance
set -e
ms() {   # moon number, date; nothing when the moon file does not cover the date
  out=$(swetest -bj$2 -hel -pv -xv$1 -j2000 -icrs -true -fx -head -eswe 2>&1)
  case "$out" in *error*) return ;; esac
  echo "$out" | head -1
}
cen() {
  if [ "$1" = 4 ]; then swetest -bj$2 -hel -p4 -j2000 -icrs -true -fx -head 2>/dev/null | head -1
  else swetest -bj$2 -hel -pv -xv$1 -j2000 -icrs -true -fx -head 2>/dev/null | head -1; fi
}
geo() {
  if [ "$1" = 4 ]; then swetest -bj$2 -p4 -j2000 -icrs -true -fx -head 2>/dev/null | head -1
  else swetest -bj$2 -pv -xv$1 -j2000 -icrs -true -fx -head 2>/dev/null | head -1; fi
}
DATES="2433282.5 2436001.25 2439321.75 2442000.7 2445003.1 2448123.9 2451545.0 2453000.4 2455000.5 2457654.6 2460000.3 2462502.15 2465000.9 2467777.45 2469807.5"
for pair in 12:9401:4 13:9402:4 14:9501:9599 15:9502:9599 16:9503:9599 17:9504:9599 \
            30:9601:9699 31:9602:9699 32:9603:9699 33:9604:9699 34:9605:9699 35:9606:9699 36:9607:9699 37:9608:9699 \
            39:9701:9799 40:9702:9799 41:9703:9799 42:9704:9799 43:9705:9799 44:9801:9899 45:9802:9899 46:9901:9999; do
  code=${pair%%:*}; rest=${pair#*:}; m=${rest%%:*}; c=${rest#*:}
  for jd in $DATES; do
    # the Phobos file gives unusable values after about 2025 without an error
    if [ $m = 9401 ] && [ ${jd%%.*} -gt 2461000 ]; then continue; fi
    a=$(ms $m $jd | awk '{print $(NF-2), $(NF-1), $NF}')
    [ -n "$a" ] || continue
    b=$(cen $c $jd | awk '{print $(NF-2), $(NF-1), $NF}')
    g=$(geo $c $jd | awk '{print $(NF-2), $(NF-1), $NF}')
    echo "$code $jd $a $b $g" | awk '{printf "%d %.6f %.12f %.12f %.12f %.9f\n", $1, $2, $3-$6, $4-$7, $5-$8, sqrt($9*$9+$10*$10+$11*$11)}'
  done
done
