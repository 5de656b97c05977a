#!/usr/bin/env bash
# The development-rows script reads a two-digit year as the program's
# importers do (yy at or below the current two-digit year is 20yy, above it
# 19yy): an experiment sown on day 100 of "48" with its maturity on day 104
# finds the days of its weather file, whose dates "48100" the weather import
# reads by that rule. Each of the five days (TMAX 30, TMIN 10) counts
# (30 + 10) / 2 - 8 = 12 C d for maize (TbaseDev 8, ToptDev 34), so TTtoMatr
# is 5 * 12 = 60. Skipped (77) without python3.
#   test_development_years.sh KELVO_BENCH SOURCE_DIR
set -euo pipefail
BENCH=$1
SRC=$2
command -v python3 >/dev/null || exit 77
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
DATA=$DIR/data/dssat
mkdir -p "$DATA/experiments" "$DATA/observed" "$DATA/weather"
crlf() { sed 's/$/\r/'; }
crlf >"$DATA/experiments/TTYR4801.MZX" <<'X'
*EXP.DETAILS: TTYR4801MZ TWO-DIGIT YEAR

*TREATMENTS                        -------------FACTOR LEVELS------------
@N R O C TNAME.................... CU FL SA IC MP MI MF MR MC MT ME MH SM
 1 1 0 0 SOWN IN 48                 1  1  0  0  1  0  0  0  0  0  0  0  1

*CULTIVARS
@C CR INGENO CNAME
 1 MZ IB0035 McCurdy 84aa

*FIELDS
@L ID_FIELD WSTA....  FLSA  FLOB  FLDT  FLDD  FLDS  FLST SLTX  SLDP  ID_SOIL    FLNAME
 1 TTYR0001 TTYR       -99     0 DR000     0     0 00000 -99    180  IBMZ910014 -99

*PLANTING DETAILS
@P PDATE EDATE  PPOP  PPOE  PLME  PLDS  PLRS  PLRD  PLDP  PLWT  PAGE  PENV  PLPH  SPRL                        PLNAME
 1 48100   -99   7.2   7.2     S     R    61     0     7   -99   -99   -99   -99     0                        -99
X
crlf >"$DATA/observed/TTYR4801.MZA" <<'A'
*EXP. DATA (A): TTYR4801MZ TWO-DIGIT YEAR

@TRNO   HWAM  MDAT
     1 2929.  48104
A
{
  printf '*WEATHER DATA : Two-digit years\n\n'
  printf '@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\n'
  printf '  TTYR   29.630  -82.370    10  20.9  13.0  2.00  3.00\n'
  printf '@DATE  SRAD  TMAX  TMIN  RAIN\n'
  for doy in 098 099 100 101 102 103 104 105; do printf '48%s  15.0  30.0  10.0   0.0\n' "$doy"; done
} | crlf >"$DATA/weather/TTYR4801.WTH"
python3 "$SRC/schema/rows/tools/gen_development.py" "$BENCH" --data "$DIR/data" \
  --out "$DIR/rows.sql"
if ! grep -qx "UPDATE \[Simple_Crop\] SET \[TTtoMatr\] = 60 WHERE \[SpeciesID\] = 'MZ';" "$DIR/rows.sql"; then
  echo "expected TTtoMatr 60 for MZ, the script wrote:"
  cat "$DIR/rows.sql"
  exit 1
fi
