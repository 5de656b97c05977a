#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time each, on a corpus
# seeded from the public DSSAT files (../shared/data/dssat and
# dssat-coverage), the project's own RTF documents and fuzz/seeds. Prints the
# executions of each target; exits non-zero when a target finds a crash (the
# input is kept in the work folder, named crash-*).
#   fuzz/run.sh [BUILD_DIR] [SECONDS] [WORK_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-san}
SECONDS_EACH=${2:-60}
WORK=${3:-$(mktemp -d /tmp/kelvo-fuzz-XXXXXX)}
DATA=../shared/data
SUPP=$PWD/tests/lsan.supp
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=0}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$SUPP:print_suppressions=0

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
  seed sol "$d"/soil/*
  seed wth "$d"/weather/*
  seed dssatline "$d"/experiments/* "$d"/soil/* "$d"/observed/*
done
seed wth fuzz/seeds/wth/*
seed rai fuzz/seeds/rai/* "$DATA"/dssat/weather/KSAS8101.WTH
seed rtf docs/*.rtf docs/*.Rtf fuzz/seeds/rtf/*
seed dssatline fuzz/seeds/rai/*

# Short inputs keep every target fast; the seeds are cut to this length.
declare -A MAXLEN=([xfile]=8192 [sol]=8192 [wth]=4096 [rai]=2048 [dssatline]=8192 [rtf]=16384)
status=0
for target in xfile sol wth rai dssatline rtf; do
  exe="$BUILD/fuzz/fuzz_$target"
  if [ ! -x "$exe" ]; then
    echo "fuzz_$target: not built, skipped"
    continue
  fi
  log="$WORK/fuzz_$target.log"
  if "$exe" -max_total_time="$SECONDS_EACH" -max_len="${MAXLEN[$target]}" -timeout=20 \
       -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$WORK/fuzz_${target}-" \
       "$WORK/$target" > "$log" 2>&1; then
    runs=$(grep -m1 "stat::number_of_executed_units" "$log" | awk '{print $2}')
    echo "fuzz_$target: ${runs:-?} executions in ${SECONDS_EACH} s, no crash"
  else
    echo "fuzz_$target: FAILED (see $log)"
    tail -40 "$log"
    status=1
  fi
done
echo "fuzz work folder: $WORK"
exit $status
