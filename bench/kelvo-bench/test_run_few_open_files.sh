#!/usr/bin/env bash
# A run of every experiment under a lowered limit of open files (`ulimit -n`,
# from one under which the program can open hardly anything to one that
# leaves room for every step): at each limit it either runs every
# experiment, each with its days, and ends with status 0, or ends with
# status 1 and says why on stderr; never a success that ran less than all.
# An experiment it did not run keeps the results it had. With room for the
# files a step opens, though far below the limits desktops give, every
# experiment runs. An experiment skipped is a failure too, told on stderr.
#   test_run_few_open_files.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$BENCH" import --out "$OUT" "$FIX/UFGA.SOL" "$FIX/UFGA8201.WTH" "$FIX/UFGA8201.MZX" >/dev/null
count() {
  python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(sys.argv[2]).fetchone()[0])" "$@"
}
EXPERIMENTS=$(count "$OUT/Bench.Xdb" "SELECT COUNT(*) FROM Experiments")
[ "$EXPERIMENTS" -ge 2 ] || { echo "the fixture gives $EXPERIMENTS experiments"; exit 1; }
# The results of a run of all, which a run that stops must keep.
"$BENCH" run --xdb "$OUT/Bench.Xdb" --frop 30 >"$OUT/first.log" 2>&1 ||
  { echo "the run with the usual limit failed"; cat "$OUT/first.log"; exit 1; }
ROWS=$(count "$OUT/Bench.Rdb" "SELECT COUNT(*) FROM Results")
# The run under the limit `$1`, with no descriptor but its standard ones
# from the shell or whatever started it (a test driver may leave some
# open); bash's own one of the script is closed as the program starts.
run_under() {
  (
    for fd in /proc/$BASHPID/fd/*; do
      fd=${fd##*/}
      if [ "$fd" -gt 2 ] && [ "$fd" != 255 ]; then eval "exec $fd>&-" 2>/dev/null || true; fi
    done
    ulimit -n "$1"
    exec "$BENCH" run --xdb "$OUT/Bench.Xdb" --frop 30
  )
}
ran_all=0 stopped=0
for limit in 16 24 32 40 48 64 96; do
  status=0
  run_under "$limit" >"$OUT/run.log" 2>"$OUT/err.log" || status=$?
  runs=$(grep -c '^exp=.* days=[1-9]' "$OUT/run.log" || true)
  if [ "$status" = 0 ]; then
    if [ "$runs" != "$EXPERIMENTS" ] || [ -s "$OUT/err.log" ]; then
      echo "limit $limit: a success with $runs of $EXPERIMENTS experiments run"
      cat "$OUT/run.log" "$OUT/err.log"; exit 1
    fi
    ran_all=$((ran_all + 1))
  elif [ "$status" = 1 ] && grep -q '^kelvo-bench: [A-Za-z]' "$OUT/err.log"; then
    stopped=$((stopped + 1))
  else
    echo "limit $limit: status $status, not a failure told in words"
    cat "$OUT/run.log" "$OUT/err.log"; exit 1
  fi
  # Experiments run again replace their rows with the same; those not run
  # keep theirs.
  rows=$(count "$OUT/Bench.Rdb" "SELECT COUNT(*) FROM Results")
  [ "$rows" = "$ROWS" ] || { echo "limit $limit: $rows result rows, $ROWS before"; exit 1; }
  echo "limit $limit: status $status, $runs of $EXPERIMENTS run"
done
# 16 leaves the program hardly a file beside its own; 32 leaves room for
# what a step opens beyond the files the program holds (it holds every file
# of the batch) and a box.
[ "$stopped" -gt 0 ] || { echo "no limit was too low"; exit 1; }
for limit in 32 48; do
  run_under "$limit" >"$OUT/run.log" 2>&1 ||
    { echo "limit $limit: the experiments did not all run"; cat "$OUT/run.log"; exit 1; }
done
# An experiment the checks refuse is not run either: status 1, and the
# batch's words of it on stderr.
python3 -c "import sqlite3,sys; c = sqlite3.connect(sys.argv[1]); c.execute(
  'UPDATE Experiments SET SoilID = \'NONE\' WHERE dbnum = (SELECT MIN(dbnum) FROM Experiments)')
c.commit()" "$OUT/Bench.Xdb"
status=0
"$BENCH" run --xdb "$OUT/Bench.Xdb" --frop 30 >"$OUT/run.log" 2>"$OUT/err.log" || status=$?
if [ "$status" != 1 ] || ! grep -q "^kelvo-bench: Experiment: .*  Run refused: .*'NONE'" "$OUT/err.log"; then
  echo "a skipped experiment: status $status"; cat "$OUT/run.log" "$OUT/err.log"; exit 1
fi
echo "few open files: ok ($ran_all limits ran all, $stopped stopped in words)"
