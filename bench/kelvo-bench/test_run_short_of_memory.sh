#!/usr/bin/env bash
# A run of every experiment under limits of its address space (`ulimit -v`)
# just below and at the least under which every experiment runs: at each it
# either runs every experiment, each with its days, and ends with status 0,
# or ends with status 1 and says why on stderr; it is never ended by a
# signal, and an experiment it did not run keeps the results it had. At some
# of them the batch stops before a step for want of memory, told in words.
# (Not in a sanitized build, whose program cannot start under such a limit.)
#   test_run_short_of_memory.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
if grep -qa __asan_init "$BENCH"; then echo "a sanitized program: not run"; exit 77; fi
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$BENCH" import --out "$OUT" "$FIX/UFGA.SOL" "$FIX/UFGA8201.WTH" "$FIX/UFGA8201.MZX" >/dev/null
count() {
  python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])" "$@"
}
EXPERIMENTS=$(count "$OUT/Bench.Xdb" "SELECT COUNT(*) FROM Experiments")
"$BENCH" run --xdb "$OUT/Bench.Xdb" --frop 30 >"$OUT/first.log" 2>&1 ||
  { echo "the run without a limit failed"; cat "$OUT/first.log"; exit 1; }
ROWS=$(count "$OUT/Bench.Rdb" "SELECT COUNT(*) FROM Results")
stopped=0
# One run under a limit of `$1` kB; its status in $status, and whether it ran
# every experiment in $all.
run_under() {
  status=0
  ( ulimit -v "$1"; exec "$BENCH" run --xdb "$OUT/Bench.Xdb" --frop 30 ) \
    >"$OUT/run.log" 2>"$OUT/err.log" || status=$?
  local runs
  runs=$(grep -c '^exp=.* days=[1-9]' "$OUT/run.log" || true)
  all=0
  if [ "$status" = 0 ]; then
    if [ "$runs" != "$EXPERIMENTS" ] || [ -s "$OUT/err.log" ]; then
      echo "$1 kB: a success with $runs of $EXPERIMENTS experiments run"
      cat "$OUT/run.log" "$OUT/err.log"; exit 1
    fi
    all=1
  elif [ "$status" = 127 ] && [ ! -s "$OUT/run.log" ]; then
    :  # the system's loader could not even start the program
  elif [ "$status" = 1 ] && grep -q '^kelvo-bench: [A-Za-z]' "$OUT/err.log"; then
    if grep -q "^kelvo-bench: Kelvo has too little memory left for another experiment" \
        "$OUT/err.log"; then
      stopped=$((stopped + 1))
    fi
  else
    echo "$1 kB: status $status, not a failure told in words"
    cat "$OUT/run.log" "$OUT/err.log"; exit 1
  fi
  local rows
  rows=$(count "$OUT/Bench.Rdb" "SELECT COUNT(*) FROM Results")
  [ "$rows" = "$ROWS" ] || { echo "$1 kB: $rows result rows, $ROWS before"; exit 1; }
}
# The least limit under which every experiment runs, to 256 kB, by halving.
low=1024 high=262144
run_under "$high"
[ "$all" = 1 ] || { echo "the experiments did not all run under $high kB"; exit 1; }
while [ $((high - low)) -gt 256 ]; do
  mid=$(((low + high) / 2))
  run_under "$mid"
  if [ "$all" = 1 ]; then high=$mid; else low=$mid; fi
done
# Ten limits from 10 MB below it to it.
for step in 0 1 2 3 4 5 6 7 8 9; do run_under $((high - 1024 * step)); done
[ "$stopped" -gt 0 ] || { echo "no limit stopped the batch for want of memory"; exit 1; }
echo "short of memory: $stopped limits stopped the batch in words"
