#!/usr/bin/env bash
# Two programs on one set of bench files: while a batch runs, a second batch
# of the same results file is refused at once (not experiment by experiment),
# naming the first program and its process, and an import that would replace
# the files the batch reads is refused before any file is replaced; the batch
# itself runs on undisturbed.
#   test_batch_holds_its_files.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
OUT=$(mktemp -d)
RUN1=
cleanup() {
  [ -n "$RUN1" ] && kill -9 "$RUN1" 2>/dev/null || true
  rm -rf "$OUT"
}
trap cleanup EXIT
"$BENCH" import --out "$OUT" "$FIX/UFGA.SOL" "$FIX/UFGA8201.WTH" "$FIX/UFGA8201.MZX" >/dev/null
"$BENCH" run --xdb "$OUT/Bench.Xdb" --repeat 100000 >"$OUT/run1.log" 2>&1 &
RUN1=$!
for _ in $(seq 1 600); do
  grep -q '^exp=' "$OUT/run1.log" && break
  sleep 0.05
done
grep -q '^exp=' "$OUT/run1.log" || { echo "the first batch did not start"; cat "$OUT/run1.log"; exit 1; }
inode_before=$(stat -c %i "$OUT/Bench.Xdb"):$(stat -c %i "$OUT/Bench.Rdb")

# A second batch on the same results file: refused at once, running nothing.
if "$BENCH" run --xdb "$OUT/Bench.Xdb" >"$OUT/run2.log" 2>&1; then
  echo "a second batch ran beside the first"; cat "$OUT/run2.log"; exit 1
fi
grep -q "cannot be claimed" "$OUT/run2.log" || { cat "$OUT/run2.log"; exit 1; }
# It says who writes the file: the first program and its process.
grep -q "a run is writing '.*' (the program 'kelvo-bench', process $RUN1, of the user " \
  "$OUT/run2.log" || { echo "the refusal names no holder"; cat "$OUT/run2.log"; exit 1; }
if grep -q '^exp=' "$OUT/run2.log"; then echo "the second batch ran experiments"; exit 1; fi

# An import over the files the batch reads: refused, nothing replaced.
if "$BENCH" import --out "$OUT" "$FIX/UFGA.SOL" >"$OUT/import.log" 2>&1; then
  echo "an import replaced the files of a running batch"; cat "$OUT/import.log"; exit 1
fi
grep -q "in use" "$OUT/import.log" || { cat "$OUT/import.log"; exit 1; }
[ "$(stat -c %i "$OUT/Bench.Xdb"):$(stat -c %i "$OUT/Bench.Rdb")" = "$inode_before" ] || {
  echo "a file of the running batch was replaced"; exit 1; }
if ls "$OUT" | grep -q '\.new~\|\.old~'; then echo "work files were left"; ls "$OUT"; exit 1; fi

kill -0 "$RUN1" || { echo "the first batch ended early"; cat "$OUT/run1.log"; exit 1; }
kill -9 "$RUN1"
wait "$RUN1" 2>/dev/null || true
RUN1=
if grep -q 'fatal=1\|Another run' "$OUT/run1.log"; then
  echo "the first batch was disturbed"; grep -m3 'fatal=1\|first:' "$OUT/run1.log"; exit 1
fi
echo "batch holds its files: ok"
