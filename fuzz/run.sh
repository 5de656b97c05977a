#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build for a fixed time each, side by side,
# on a corpus seeded from the public DSSAT files (the dssat and
# dssat-coverage folders of the build's KELVO_SHARED_DATA_DIR, measured data
# included, and the weather files of dssat-weather-odd, whose daily lines
# stray from their columns), the project's own RTF documents and fuzz/seeds
# (weather lines of every stray shape the import reads, empty fields between
# tabs and tabs at line ends, a weather file saved with tabs, set files of
# replacements for the set-file target, crafted rollback journals and
# write-ahead logs for the journal target). Prints the executions and
# coverage of each target; exits non-zero when a target finds a fault (the
# input is kept in the work folder, named fuzz_TARGET-crash-*, -leak-*,
# -timeout-* or -oom-*).
#   fuzz/run.sh [BUILD_DIR] [SECONDS] [WORK_DIR]
# Environment:
#   FUZZ_TARGETS  the targets to run (default: all), e.g. "xfile run"
#   FUZZ_JOBS     how many run at once (default: all of them); the others
#                 start as places free up
#   FUZZ_RUNS     stop a target after this many executions (default: none)
#   FUZZ_TIMEOUT  seconds one input may take before it counts as a hang
#                 (default 20, for fuzz_run 60; more on a machine busy with
#                 other work)
#   KELVO_SHARED_DATA  the public data (default: the fuzz build's
#                 KELVO_SHARED_DATA_DIR setting)
# A work folder given again keeps its corpus: a second call goes on from
# what the first one found.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-san}
SECONDS_EACH=${2:-60}
WORK=${3:-$(mktemp -d /tmp/kelvo-fuzz-XXXXXX)}
DATA=${KELVO_SHARED_DATA:-$(sed -n 's/^KELVO_SHARED_DATA_DIR:PATH=//p' "$BUILD/CMakeCache.txt")}
SUPP=$PWD/tests/lsan.supp
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=0}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$SUPP:print_suppressions=0
# The run target imports the soils and weather of the same sets.
export KELVO_FUZZ_DATA=${KELVO_FUZZ_DATA:-$(cd "$DATA" 2>/dev/null && pwd || echo "$DATA")}
ALL_TARGETS="xfile sol wth rai dssatline rtf tfile setfile journal run"
TARGETS=${FUZZ_TARGETS:-$ALL_TARGETS}

# The longest input each target is given. The caps hold every seed file of
# the experiment, weather-import and RTF sets but five weather files of
# several years; the soil, time-series and line-reader targets, whose seeds
# run to 164 KB, get smaller inputs, which keeps them fast. A seed longer
# than its target's cap is cut on purpose into pieces of whole lines within
# the cap (split_seeds below), so every line of every seed file reaches the
# fuzzer (libFuzzer itself would read only the start of the file).
declare -A MAXLEN=([xfile]=32768 [sol]=32768 [wth]=32768 [rai]=4096 [dssatline]=16384
                   [rtf]=16384 [tfile]=32768 [setfile]=4096 [journal]=65536 [run]=32768)
# An input of the run target is an import and up to three runs: the file of
# 99 treatments among its seeds takes seconds under the sanitizers.
declare -A TIMEOUT=([run]=60)

# seed TARGET FILE...: copies the files that exist into the target's corpus.
seed() {
  local target=$1
  shift
  mkdir -p "$WORK/$target"
  for f in "$@"; do
    [ -f "$f" ] && cp "$f" "$WORK/$target/"
  done
  return 0
}
shopt -s nullglob
for d in "$DATA/dssat" "$DATA/dssat-coverage"; do
  seed xfile "$d"/experiments/*
  seed run "$d"/experiments/*X
  seed sol "$d"/soil/*
  seed wth "$d"/weather/*
  seed dssatline "$d"/experiments/* "$d"/soil/* "$d"/observed/*
  seed tfile "$d"/observed/*
done
seed wth "$DATA"/dssat-weather-odd/*.WTH fuzz/seeds/wth/*
seed rai fuzz/seeds/rai/* "$DATA"/dssat/weather/KSAS8101.WTH
seed rtf docs/*.rtf docs/*.Rtf fuzz/seeds/rtf/*
seed dssatline fuzz/seeds/rai/*
seed setfile fuzz/seeds/setfile/*
seed journal fuzz/seeds/journal/*

# split_seeds TARGET: each seed longer than the target's cap becomes pieces of
# consecutive whole lines, each within the cap (the first one holds the
# file's header).
split_seeds() {
  local cap=${MAXLEN[$1]} f
  for f in "$WORK/$1"/*; do
    [ "$(stat -c %s "$f")" -gt "$cap" ] || continue
    LC_ALL=C awk -v cap="$cap" -v out="$f" '
      { n = length($0) + 1
        if (size + n > cap && size > 0) { close(piece); ++part; size = 0 }
        piece = out "-" part; printf "%s\n", $0 > piece; size += n }' part=1 "$f"
    rm "$f"
    echo "fuzz_$1: seed $(basename "$f") cut into $(ls "$f"-* | wc -l) pieces"
  done
}

# fuzz TARGET: runs one target; its status goes to fuzz_TARGET.status. The
# files the target kept its input and databases in (named by its process id,
# see fuzz/FuzzSupport.h) are removed after it.
fuzz() {
  local target=$1 exe="$BUILD/fuzz/fuzz_$1" log="$WORK/fuzz_$1.log" rc=0 pid
  "$exe" -max_total_time="$SECONDS_EACH" -max_len="${MAXLEN[$target]}" -timeout="${FUZZ_TIMEOUT:-${TIMEOUT[$target]:-20}}" \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$WORK/fuzz_${target}-" \
    ${FUZZ_RUNS:+-runs=$FUZZ_RUNS} "$WORK/$target" > "$log" 2>&1 &
  pid=$!
  wait "$pid" || rc=$?
  rm -rf /dev/shm/kelvo-fuzz-"$pid".* "${TMPDIR:-/tmp}"/kelvo-fuzz-"$pid".*
  echo "$rc" > "$WORK/fuzz_$target.status"
}

declare -a started=()
running=0
for target in $TARGETS; do
  if [ -z "${MAXLEN[$target]:-}" ]; then
    echo "fuzz_$target: no such target" >&2
    exit 2
  fi
  if [ ! -x "$BUILD/fuzz/fuzz_$target" ]; then
    echo "fuzz_$target: not built, skipped"
    continue
  fi
  split_seeds "$target"
  if [ -n "${FUZZ_JOBS:-}" ] && [ "$running" -ge "$FUZZ_JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz "$target" &
  running=$((running + 1))
  started+=("$target")
done
wait

status=0
for target in "${started[@]}"; do
  log="$WORK/fuzz_$target.log"
  if [ "$(cat "$WORK/fuzz_$target.status")" = 0 ]; then
    runs=$(grep -m1 "stat::number_of_executed_units" "$log" | awk '{print $2}')
    cov=$(grep -E "^#[0-9]+.*(DONE|pulse|NEW|REDUCE)" "$log" | tail -1 | grep -o "cov: [0-9]*" || true)
    echo "fuzz_$target: ${runs:-?} executions in ${SECONDS_EACH} s, ${cov:-cov: ?}, no fault"
  else
    echo "fuzz_$target: FAILED (see $log)"
    tail -40 "$log"
    status=1
  fi
done
echo "fuzz work folder: $WORK"
exit $status
