#!/usr/bin/env bash
# A bench file that is not of its kind (a soil file where the weather file
# belongs, a soil file compared as results) is told in words that name the
# file and the table it lacks, never with the query that met it.
#   test_files_without_their_tables.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$BENCH" import --out "$OUT" "$FIX/UFGA.SOL" "$FIX/UFGA8201.WTH" "$FIX/UFGA8201.MZX" >/dev/null
cp "$OUT/Bench.Sdb" "$OUT/Bench.Wdb"

# Each command fails, and says in words what is wrong with which file.
expect() {
  local log=$1 words=$2
  shift 2
  if "$BENCH" "$@" >"$log" 2>&1; then echo "$* did not fail"; cat "$log"; exit 1; fi
  grep -qF "$words" "$log" || { echo "not said: $words"; cat "$log"; exit 1; }
  if grep -q 'SELECT\|\[file:\|no such table' "$log"; then echo "engine text"; cat "$log"; exit 1; fi
}
expect "$OUT/run.log" \
  "kelvo-bench: The file '$OUT/Bench.Wdb' is not a KELVO weather file: it has no table 'Stations'." \
  run --xdb "$OUT/Bench.Xdb"
expect "$OUT/compare.log" \
  "kelvo-bench: The file '$OUT/Bench.Sdb' cannot be used: Table 'Results' not found." \
  compare "$OUT/Bench.Sdb" "$OUT/Bench.Rdb"
echo "files without their tables: ok"
