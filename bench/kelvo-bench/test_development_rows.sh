#!/usr/bin/env bash
# The crop development rows are what their script derives from the public
# DSSAT data with kelvo-bench's thermal time: running it again writes the
# shipped row file byte for byte. Skipped (77) without python3 or the data.
#   test_development_rows.sh KELVO_BENCH SOURCE_DIR SHARED_DATA_DIR
set -euo pipefail
BENCH=$1
SRC=$2
DATA=$3
command -v python3 >/dev/null || exit 77
[ -d "$DATA/dssat/experiments" ] && [ -d "$DATA/dssat-coverage/experiments" ] || exit 77
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
python3 "$SRC/schema/rows/tools/gen_development.py" "$BENCH" --data "$DATA" \
  --out "$OUT/rows.sql"
diff -u "$SRC/schema/rows/crops.cdb/12_Simple_Crop_development.sql" "$OUT/rows.sql"
