#!/usr/bin/env bash
# Crops that ripened in the field ripen in a run of the public DSSAT trial
# with the shipped crop library, and are harvested with grain: rainfed barley
# at Tel Hadya (IEBR8201, ripe on days 131-138 of 1983) and potato in New York
# (NYCU8001, dug on 13 September 1980). Skipped (77) without the shared data.
# Only the unfertilized barley (treatments 1-2) must ripen: the fertilized
# treatments 3-4 are not short of N, develop faster, pass the simple crop's
# senescence threshold before the March frosts and are then killed by the
# simple crop's frost rule, so they are run but not required to ripen.
#   test_field_crops_ripen.sh KELVO_BENCH SHARED_DATA_DIR
set -euo pipefail
BENCH=$1
D=$2/dssat-coverage
S=$2/dssat/soil/SOIL.SOL
[ -f "$D/experiments/IEBR8201.BAX" ] && [ -f "$S" ] || exit 77
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$BENCH" import --out "$OUT" "$S" "$D/weather/IEBR8201.WTH" "$D/weather/IEBR8301.WTH" \
  "$D/weather/NYCU8001.WTH" "$D/experiments/IEBR8201.BAX" "$D/experiments/NYCU8001.PTX" \
  >"$OUT/import.log"
"$BENCH" run --xdb "$OUT/Bench.Xdb" >"$OUT/run.log" 2>&1 || true
runs=$(grep -c '^exp=' "$OUT/run.log" || true)
[ "$runs" = 5 ] || { echo "expected 5 runs, got $runs"; cat "$OUT/run.log"; exit 1; }
checked=0
while read -r line; do
  case "$line" in
    *'title="IEBR8201'*' - 1"'* | *'title="IEBR8201'*' - 2"'* | *'title="NYCU8001'*' - 1"'*) ;;
    *) continue ;;
  esac
  yield=$(sed -n 's/.* yield_kg_ha=\(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$line")
  ripe=$(sed -n 's/.* maturity_doy=\(-\{0,1\}[0-9]*\) .*/\1/p' <<<"$line")
  if [ "$ripe" -le 0 ] || [ "$yield" -le 0 ]; then
    echo "not ripe or no grain: $line"; exit 1
  fi
  checked=$((checked + 1))
done < <(grep '^exp=' "$OUT/run.log")
[ "$checked" = 3 ] || { echo "expected 3 runs that must ripen, found $checked"; cat "$OUT/run.log"; exit 1; }
