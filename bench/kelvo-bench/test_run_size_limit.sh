#!/usr/bin/env bash
# A daily run whose results file reaches the largest file the program may
# write (a file-size limit, with the system's signal for it at its default)
# stops as on a full disk: status 1, the run's fatal report says so in
# words and what the results file holds, and no journal or lock file is
# left beside the bench files.
#   test_run_size_limit.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$BENCH" import --out "$OUT" "$FIX/UFGA.SOL" "$FIX/UFGA8201.WTH" "$FIX/UFGA8201.MZX" >/dev/null
EXP=$(python3 -c "import sqlite3,sys; print('%.0f' % sqlite3.connect(sys.argv[1]).execute(
  'SELECT MIN(ExpID) FROM Experiments').fetchone()[0])" "$OUT/Bench.Xdb")
# The results file may grow by 16 kB; a year of daily results needs more.
limit=$(( $(stat -c %s "$OUT/Bench.Rdb") / 1024 + 16 ))
status=0
( trap - XFSZ; ulimit -f "$limit"
  exec "$BENCH" run --xdb "$OUT/Bench.Xdb" --exp "$EXP" --frop 1 --log ) \
  >"$OUT/run.log" 2>&1 || status=$?
told="FATAL ERROR: Results could not be saved: the disk is full, or the file '$OUT/Bench.Rdb' has reached its size limit."
if [ "$status" != 1 ] || ! grep -qF "$told" "$OUT/run.log"; then
  echo "the run past the size limit was not told as a failure (status $status)"
  cat "$OUT/run.log"; exit 1
fi
grep -q "The results file keeps the results it held before this run\.\|The results file holds this run's results up to " "$OUT/run.log" ||
  { echo "not told what the results file holds"; cat "$OUT/run.log"; exit 1; }
left=$(cd "$OUT" && ls | grep -e '-journal$' -e '-lock$' || true)
[ -z "$left" ] || { echo "left beside the bench files: $left"; exit 1; }
python3 - "$OUT/Bench.Rdb" <<'PY'
import sqlite3, sys
ok = sqlite3.connect(sys.argv[1]).execute("PRAGMA integrity_check").fetchone()[0]
sys.exit(0 if ok == "ok" else "the results file is damaged: " + ok)
PY
echo "run past the size limit: $(grep -F "$told" "$OUT/run.log" | head -1)"
