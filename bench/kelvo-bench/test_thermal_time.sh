#!/usr/bin/env bash
# kelvo-bench thermal-time counts each day of a weather file as the simple
# crop's thermal time from the temperatures alone, checked against values
# worked by hand on the Gainesville 1982 weather (TMAX, TMIN):
#   TB 8, TO 34, day 1 (24.4, 15.6): (15.6 + 24.4) / 2 - 8 = 12
#   TB 8, TO 34, day 12 (10.0, -7.8): TMIN below TB: (8 + 10) / 2 - 8 = 1
#   TB 8, TO 34, day 162 (35.0, 19.4): TMAX above TO: (34 + 19.4) / 2 - 8 = 18.7
#   TB 12, TO 34, day 12 (10.0, -7.8): TMAX below TB: 0
#   TB 0, TO 26, day 184 (35.0, 21.1): (26 + 21.1) / 2 - 0 = 23.55
#   TB 0, TO 15, day 184 (35.0, 21.1): TMIN above TO too: (15 + 15) / 2 = 15
#   test_thermal_time.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
WTH=$2/dssat/UFGA8201.WTH
check() {  # tbase topt doy expected
  local out
  out=$("$BENCH" thermal-time --tbase "$1" --topt "$2" "$WTH")
  local days
  days=$(wc -l <<<"$out")
  [ "$days" = 365 ] || { echo "expected 365 days, got $days"; exit 1; }
  awk -v doy="$3" -v want="$4" -v tb="$1" -v to="$2" '
    $1 == 1982 && $2 == doy { found = 1; d = $5 - want; if (d < 0) d = -d
      if (d > 1e-4) { print "TB " tb " TO " to " day " doy ": " $5 ", expected " want; bad = 1 } }
    END { if (!found) { print "day " doy " missing"; exit 1 } exit bad }' <<<"$out"
}
check 8 34 1 12
check 8 34 12 1
check 8 34 162 18.7
check 12 34 12 0
check 0 26 184 23.55
check 0 15 184 15
# Bad arguments are refused with the usage text.
if "$BENCH" thermal-time --tbase 8 "$WTH" >/dev/null 2>&1; then
  echo "thermal-time without --topt was accepted"; exit 1
fi
