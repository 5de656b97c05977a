#!/usr/bin/env bash
# An import whose memory runs out (a limit on the program's address space
# stands in for a machine whose memory is used up) stops at its first write
# that finds none, as on a full disk: status 1, the shortage told once in
# words, nothing told as imported, and the soil file holds the first soils
# of the file read, in order; never a success with soils left out for it.
# The limits tried lie just below the smallest one under which the import
# has all it needs, so that some of them meet the shortage in the middle of
# the import, whatever the build.
#   test_import_short_of_memory.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
# A sanitized program reserves its shadow memory at start: no limit on its
# address space lets it run.
if grep -qa __asan_init "$BENCH"; then echo "a sanitized program: not run"; exit 77; fi
# In memory where the system has such a folder: a soil a transaction, the
# imports are quick there.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then TOP=$(mktemp -d -p /dev/shm); else TOP=$(mktemp -d); fi
trap 'rm -rf "$TOP"' EXIT
OUT=$TOP/out
# 800 soils: the fixture's soil under new ids.
python3 - "$FIX/UFGA.SOL" "$TOP/MANY.SOL" <<'PY'
import sys
text = open(sys.argv[1]).read()
start = text.index("*IBMZ910014")
head, soil = text[:start], text[start:]
with open(sys.argv[2], "w") as out:
    out.write(head)
    for n in range(800):
        out.write("*MEMO%06d" % n + soil[11:] + "\n")
PY
stopped=0
# One import under a limit of `$1` kB; its status in $status. Whatever the
# limit, never a success with soils left out, and a failure is told once,
# in words, with the soils written the first of the file, in order.
import_under() {
  local limit=$1
  rm -rf "$OUT"
  status=0
  ( ulimit -v "$limit"; exec "$BENCH" import --out "$OUT" "$TOP/MANY.SOL" ) \
    >"$TOP/import.log" 2>&1 || status=$?
  if [ "$status" = 0 ]; then
    grep -q "soil, 800 soils, .* 0 soils skipped" "$TOP/import.log" ||
      { echo "$limit kB: a success that left soils out"; cat "$TOP/import.log"; exit 1; }
    return
  fi
  # A failure is an exit of 1 and one line that says memory ran out; with
  # nothing written yet, that is all.
  if [ "$status" != 1 ] || [ "$(grep -c "not enough memory" "$TOP/import.log")" != 1 ]; then
    echo "$limit kB: not a stop told as one shortage of memory (status $status)"
    cat "$TOP/import.log"; exit 1
  fi
  grep -q "failed at soil" "$TOP/import.log" || return 0  # nothing written yet
  if grep -q "imported into" "$TOP/import.log" ||
     [ "$(grep -c "not enough memory" "$TOP/import.log")" != 1 ] ||
     ! grep -q "failed at soil 'MEMO[0-9]*': there is not enough memory" "$TOP/import.log"; then
    echo "$limit kB: short of memory, not told as one failure (status $status)"
    cat "$TOP/import.log"; exit 1
  fi
  python3 - "$OUT/Bench.Sdb" "$TOP/import.log" <<'PY' || { cat "$TOP/import.log"; exit 1; }
import re, sqlite3, sys
ids = [r[0] for r in sqlite3.connect(sys.argv[1]).execute(
    "SELECT SoilID FROM Soil_Base ORDER BY dbnum")]
told = open(sys.argv[2]).read()
stopped = int(re.search(r"failed at soil 'MEMO(\d+)'", told).group(1))
if ids != ["MEMO%06d" % n for n in range(stopped)]:
    sys.exit("the soils written are not the first %d of the file: %s" % (stopped, ids))
if ("%d soils with" % stopped) not in told and stopped != 1:
    sys.exit("the message does not count the %d soils written" % stopped)
PY
  stopped=$((stopped + 1))
}
# The smallest limit that lets the whole import through, to 250 kB, found
# by halving; the import runs short of memory in its middle a little below.
low=4000 high=65536
import_under "$high"
[ "$status" = 0 ] || { echo "the import failed under $high kB"; cat "$TOP/import.log"; exit 1; }
while [ $((high - low)) -gt 250 ]; do
  mid=$(((low + high) / 2))
  import_under "$mid"
  if [ "$status" = 0 ]; then high=$mid; else low=$mid; fi
done
for below in 250 500 750 1000; do import_under $((high - below)); done
[ "$stopped" -gt 0 ] || { echo "no limit stopped the import in its middle"; exit 1; }
echo "short of memory: stopped in the middle at $stopped limits"
