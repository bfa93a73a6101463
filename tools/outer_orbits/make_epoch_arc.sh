#!/bin/sh
# Writes epoch_arc.txt: the reference positions the outer-orbit integration
# starts from. Heliocentric geometric positions of Uranus and Pluto, ICRS /
# J2000 equator, AU, every 20 days from 1995 to 2005 (J2000 +- 1826 days),
# from the Debian swetest program with the JPL-based files of swe-basic-data.
#   apt-get install swetest swe-basic-data
# Columns: library code, Julian date (TT), x, y, z.
set -eu
out="${1:-$(dirname "$0")/epoch_arc.txt}"
ephe=/usr/share/libswe/ephe
{
  echo "# Uranus (7) and Pluto (9), heliocentric, ICRS/J2000 equator, AU, from swetest"
  echo "# $(dpkg-query -W -f='${Version}' swetest 2>/dev/null || echo '?') with swe-basic-data; made by make_epoch_arc.sh"
  for pair in 7:7 9:9; do
    code=${pair%%:*}; sp=${pair##*:}
    swetest -edir$ephe -bj2449719.0 -n183 -s20 -p$sp -hel -j2000 -icrs -true -noaberr -nodefl -fJx -head -ep |
      awk -v c=$code 'NF == 4 { printf "%d %s %s %s %s\n", c, $1, $2, $3, $4 }'
  done
} > "$out"
echo "wrote $out"
