#!/usr/bin/env bash
# An import whose soil file keeps being swapped with another file while it
# writes (another process exchanging the two names over and over) stops at
# the first soil it can no longer write: a non-zero exit status, one error
# that says so, and nothing told as imported into the bench files. An import
# the swaps missed imports every soil. Never a success after such a failure,
# never a soil warned of one by one for it.
#   test_import_target_left.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
TOP=$(mktemp -d)
RACER=
cleanup() {
  if [ -n "$RACER" ]; then
    kill "$RACER" 2>/dev/null || true
    wait "$RACER" 2>/dev/null || true
  fi
  rm -rf "$TOP"
}
trap cleanup EXIT
OUT=$TOP/out
mkdir -p "$OUT"
# The fixture's soil under 40 ids.
python3 - "$FIX/UFGA.SOL" "$TOP/MANY.SOL" <<'PY'
import sys
text = open(sys.argv[1]).read()
start = text.index("*IBMZ910014")
head, soil = text[:start], text[start:]
with open(sys.argv[2], "w") as out:
    out.write(head)
    for n in range(40):
        out.write("*IBMZ9%05d" % n + soil[11:] + "\n")
PY
"$BENCH" import --out "$OUT" "$TOP/MANY.SOL" >"$TOP/first.log" 2>&1 ||
  { echo "the import without swaps failed"; cat "$TOP/first.log"; exit 1; }
cp "$OUT/Bench.Sdb" "$TOP/other.Sdb"
# The racer: exchanges the soil file's name with the other file's, every 2 ms.
python3 - "$OUT/Bench.Sdb" "$TOP/other.Sdb" <<'PY' &
import ctypes, sys, time
libc = ctypes.CDLL(None, use_errno=True)
a, b = sys.argv[1].encode(), sys.argv[2].encode()
while True:
    libc.renameat2(-100, a, -100, b, 2)  # AT_FDCWD, RENAME_EXCHANGE
    time.sleep(0.002)
PY
RACER=$!
LEFT="no longer the file at its name"
stopped=0
for i in $(seq 1 6); do
  status=0
  "$BENCH" import --out "$OUT" "$TOP/MANY.SOL" >"$TOP/import.log" 2>&1 || status=$?
  told=$(grep -c "$LEFT" "$TOP/import.log" || true)
  if [ "$status" = 0 ]; then
    if [ "$told" != 0 ] || ! grep -q "^imported into" "$TOP/import.log"; then
      echo "import $i: a success after the file left its name"; cat "$TOP/import.log"; exit 1
    fi
    grep -q "40 soils" "$TOP/import.log" ||
      { echo "import $i: a success without every soil"; cat "$TOP/import.log"; exit 1; }
  else
    if grep -q "imported into" "$TOP/import.log" || [ "$told" -gt 1 ]; then
      echo "import $i: a failure told as an import, or told more than once"
      cat "$TOP/import.log"; exit 1
    fi
    # A failure is told in words (a swap may also refuse the bench files as
    # they are made or opened), never a crash.
    if [ "$status" != 1 ] || ! grep -q "^kelvo-bench: " "$TOP/import.log"; then
      echo "import $i: ended with status $status without a message"; cat "$TOP/import.log"; exit 1
    fi
    [ "$told" = 1 ] && stopped=$((stopped + 1))
    cp "$TOP/import.log" "$TOP/stopped.log"
  fi
done
echo "imports stopped where the soil file left its name: $stopped of 6"
if [ -f "$TOP/stopped.log" ]; then sed 's/^/  | /' "$TOP/stopped.log"; fi
