#!/usr/bin/env bash
# An import into bench files on a full disk (a limit on the size of the
# files the program writes stands in for one) stops at the first write that
# fails: status 1, one error that names where it stopped and the full disk,
# nothing told as imported into the bench files, and the bench file holds
# what was written before, in the order of the file read: for a soil file,
# its first soils (though smaller soils after the failure would still fit).
# A write past the limit is a failed write, not the end of the program: the
# program is started with the system's signal for it at its default, which
# ends a program that does not take it as a failed write; and the failure
# leaves no journal or lock file beside the bench files. Bench files that
# do not fit at all are not made, and the failure is told in sentences.
#   test_import_full_disk.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
TOP=$(mktemp -d)
trap 'rm -rf "$TOP"' EXIT
OUT=$TOP/out
# 400 soils, the fixture's soil under new ids, every third with one layer;
# and 3000 days of weather.
python3 - "$FIX/UFGA.SOL" "$TOP/MANY.SOL" "$TOP/MANY.WTH" <<'PY'
import sys
text = open(sys.argv[1]).read()
start = text.index("*IBMZ910014")
head, soil = text[:start], text[start:]
lines = soil.split("\n")
layers = next(i for i, l in enumerate(lines) if l.startswith("@  SLB")) + 1
small = "\n".join(lines[:layers + 1]) + "\n"
with open(sys.argv[2], "w") as out:
    out.write(head)
    for n in range(400):
        out.write("*FULL%06d" % n + (small if n % 3 == 2 else soil)[11:] + "\n")
with open(sys.argv[3], "w") as out:
    out.write("*WEATHER DATA : Many\n\n@ INSI      LAT     LONG  ELEV   TAV   AMP REFHT WNDHT\n"
              "  MANY   29.630  -82.370    10  20.9  13.0  2.00  3.00\n"
              "@DATE  SRAD  TMAX  TMIN  RAIN\n")
    for d in range(3000):
        out.write("%02d%03d   5.9  24.4  15.6  19.0\n" % (82 + d // 365, d % 365 + 1))
PY
# The files the program writes may not grow past 256 kB: the templates fit,
# the imports do not. A write past the limit fails as on a full disk.
for road in SOL WTH; do
  rm -rf "$OUT"
  status=0
  ( trap - XFSZ; ulimit -f 256; exec "$BENCH" import --out "$OUT" "$TOP/MANY.$road" ) \
    >"$TOP/import.log" 2>&1 || status=$?
  if [ "$status" != 1 ] || grep -q "imported into" "$TOP/import.log" ||
     [ "$(grep -c "the disk is full" "$TOP/import.log")" != 1 ]; then
    echo "$road: the import on a full disk was not told as one failure (status $status)"
    cat "$TOP/import.log"; exit 1
  fi
  left=$(cd "$OUT" && ls | grep -e '-journal$' -e '-lock$' || true)
  [ -z "$left" ] || { echo "$road: left beside the bench files: $left"; exit 1; }
  case $road in
    SOL)
      grep -q "^kelvo-bench: The import into '$OUT/Bench.Sdb' failed at soil 'FULL[0-9]*': the disk is full" \
        "$TOP/import.log" || { echo "SOL: not told where it stopped"; cat "$TOP/import.log"; exit 1; }
      # The soils written are the first of the file, in order.
      python3 - "$OUT/Bench.Sdb" "$TOP/import.log" <<'PY'
import re, sqlite3, sys
ids = [r[0] for r in sqlite3.connect(sys.argv[1]).execute(
    "SELECT SoilID FROM Soil_Base ORDER BY dbnum")]
told = open(sys.argv[2]).read()
stopped = int(re.search(r"failed at soil 'FULL(\d+)'", told).group(1))
if not 0 < len(ids) < 400 or ids != ["FULL%06d" % n for n in range(stopped)]:
    sys.exit("the soils written are not the first %d of the file: %s" % (stopped, ids))
if ("%d soils with" % stopped) not in told:
    sys.exit("the message does not count the %d soils written" % stopped)
PY
      ;;
    WTH)
      grep -q "^kelvo-bench: The file '$TOP/MANY.WTH' could not be imported: the disk is full" \
        "$TOP/import.log" || { echo "WTH: not told"; cat "$TOP/import.log"; exit 1; }
      days=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT COUNT(*) FROM Weather').fetchone()[0])" "$OUT/Bench.Wdb")
      [ "$days" = 0 ] || { echo "WTH: $days days written after the failure"; exit 1; }
      ;;
  esac
  echo "$road: $(head -1 "$TOP/import.log")"
done
# A limit the bench files themselves do not fit: none is made, and the
# message says why in a sentence of its own.
rm -rf "$OUT"
status=0
( trap - XFSZ; ulimit -f 100; exec "$BENCH" import --out "$OUT" "$TOP/MANY.SOL" ) \
  >"$TOP/import.log" 2>&1 || status=$?
made=$(ls "$OUT" 2>/dev/null || true)
if [ "$status" != 1 ] || [ -n "$made" ] || ! grep -qx "kelvo-bench: the bench files cannot be made: '$OUT/Bench\.[A-Za-z]*' cannot be written: the file has reached its size limit\.  No file was replaced\." "$TOP/import.log"; then
  echo "templates: not told as a failure in sentences (status $status, made: $made)"
  cat "$TOP/import.log"; exit 1
fi
echo "templates: $(head -1 "$TOP/import.log")"
