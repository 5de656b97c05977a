#!/usr/bin/env bash
# kelvo-bench import over the files of a run that was killed while writing:
# the fresh results file is the template byte for byte and sound, not the
# template with the killed run's journal played into it.
#   test_import_over_killed_run.sh KELVO_BENCH SCHEMA_DIR
set -euo pipefail
BENCH=$1
SCHEMA=$2
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
cp "$SCHEMA/Template.Rdb" "$OUT/Bench.Rdb"
sqlite3 "$OUT/Bench.Rdb" "INSERT INTO [Results] ([ExpID],[RcID],[Year],[DOY]) VALUES (1,1,2001,1)"
# A writer killed in the middle of its transaction, its pages flushed.
sqlite3 "$OUT/Bench.Rdb" >/dev/null 2>&1 <<'SQL' || true
PRAGMA cache_size = 8;
BEGIN;
CREATE TABLE killed_writer (x);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
  INSERT INTO killed_writer SELECT randomblob(700) FROM n;
.shell kill -9 $PPID
SQL
[ -f "$OUT/Bench.Rdb-journal" ] || { echo "no journal was left"; exit 1; }
printf '*SOILS: none\n' > "$OUT/none.SOL"
"$BENCH" import --out "$OUT" "$OUT/none.SOL" >/dev/null
cmp "$SCHEMA/Template.Rdb" "$OUT/Bench.Rdb"
[ "$(sqlite3 "$OUT/Bench.Rdb" 'PRAGMA integrity_check')" = ok ]
echo "import over a killed run: ok"
