#!/usr/bin/env bash
# A run in a shared data folder meets files that are no leftovers of its
# own: a set file planted there that names files of another folder (with
# their device and inode, as a set file of a replacement names its files),
# and the user's copies of the results and soil files under the names a
# replacement keeps old files by. The run leaves every one of them as it
# is, names the set file on its standard error, runs on the files as they
# are and writes its results.
#   test_leftovers_of_others.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
TOP=$(mktemp -d)
trap 'rm -rf "$TOP"' EXIT
OUT=$TOP/shared
VICTIM=$TOP/victim
mkdir -p "$OUT" "$VICTIM"
"$BENCH" import --out "$OUT" "$FIX/UFGA.SOL" "$FIX/UFGA8201.WTH" "$FIX/UFGA8201.MZX" >/dev/null

echo "the thesis" >"$VICTIM/thesis.txt"
echo "notes" >"$VICTIM/notes"
echo "a lock" >"$VICTIM/notes-lock"
cp "$OUT/Bench.Rdb" "$OUT/Bench.Rdb.old~"   # the user's copy of the empty results file
echo "the user's soil copy" >"$OUT/Bench.Sdb.old~"
cp "$OUT/Bench.Rdb.old~" "$TOP/rdb-copy"
id() { stat -c '%d %i' "$1"; }
{
  printf 'kelvo replacement set\nstate P\n'
  printf 'member 0 0 0 0 0 %s\n' "$OUT/Planted.Xdb"
  printf 'member 0 %s 0 0 %s\n' "$(id "$VICTIM/thesis.txt")" "$VICTIM/thesis.txt"
  printf 'member 0 %s 0 0 %s\n' "$(id "$VICTIM/notes")" "$VICTIM/notes"
  printf 'end\n'
} >"$OUT/Planted.Xdb.set~"
cp "$OUT/Planted.Xdb.set~" "$TOP/set-copy"

if ! "$BENCH" run --xdb "$OUT/Bench.Xdb" >"$TOP/run.log" 2>&1; then
  echo "the run failed"; cat "$TOP/run.log"; exit 1
fi
grep -q '^exp=' "$TOP/run.log" || { echo "no experiment ran"; cat "$TOP/run.log"; exit 1; }
if grep -q 'fatal=1' "$TOP/run.log"; then echo "a run failed"; cat "$TOP/run.log"; exit 1; fi
grep -qF "The set file '$OUT/Planted.Xdb.set~' is left alone" "$TOP/run.log" || {
  echo "the planted set file is not named"; cat "$TOP/run.log"; exit 1; }
for f in thesis.txt notes notes-lock; do
  [ -f "$VICTIM/$f" ] || { echo "$VICTIM/$f was removed"; exit 1; }
done
[ "$(cat "$VICTIM/thesis.txt")" = "the thesis" ] || { echo "thesis.txt changed"; exit 1; }
cmp -s "$OUT/Planted.Xdb.set~" "$TOP/set-copy" || { echo "the planted set file changed"; exit 1; }
cmp -s "$OUT/Bench.Rdb.old~" "$TOP/rdb-copy" || { echo "Bench.Rdb.old~ changed"; exit 1; }
[ "$(cat "$OUT/Bench.Sdb.old~")" = "the user's soil copy" ] || { echo "Bench.Sdb.old~ changed"; exit 1; }
# The results went into the results file, not into a copy put back over it.
if cmp -s "$OUT/Bench.Rdb" "$TOP/rdb-copy"; then echo "no results were written"; exit 1; fi
echo "leftovers of others: ok"
