#!/usr/bin/env bash
# In a shared sticky folder another user makes the names of the bench files
# symbolic links to the user's own project in a private folder. An import
# into the shared folder and a run there follow none of them: each stops
# with a message that names a link, its owner and where it leads, and the
# private files keep every byte. The user's own links are followed.
#   test_links_of_others.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
if [ "$(id -u)" != 0 ]; then echo "giving a link to another user needs root"; exit 77; fi
TOP=$(mktemp -d)
trap 'rm -rf "$TOP"' EXIT
SHARED=$TOP/shared
PRIVATE=$TOP/private
mkdir -p "$SHARED" "$PRIVATE"
chmod 1777 "$SHARED"
chmod 700 "$PRIVATE"
INPUT=("$FIX/UFGA.SOL" "$FIX/UFGA8201.WTH" "$FIX/UFGA8201.MZX")
"$BENCH" import --out "$PRIVATE" "${INPUT[@]}" >/dev/null
"$BENCH" run --xdb "$PRIVATE/Bench.Xdb" >/dev/null
FILES="Bench.Xdb Bench.Rdb Bench.Sdb Bench.Wdb crops.cdb"
for f in $FILES; do
  cp "$PRIVATE/$f" "$TOP/$f.copy"
  ln -s "$PRIVATE/$f" "$SHARED/$f"
  chown -h 65534:65534 "$SHARED/$f"
done
names() {  # the message names the link $2, its owner and where it leads, in $1
  grep -qF "'$SHARED/$2' cannot be" "$1" &&
    grep -qF "is a symbolic link of another user (nobody) that leads to '$PRIVATE/$2', so it is not followed" "$1"
}

if "$BENCH" import --out "$SHARED" "${INPUT[@]}" >"$TOP/import.log" 2>&1; then
  echo "the import went through the links"; cat "$TOP/import.log"; exit 1
fi
names "$TOP/import.log" Bench.Xdb || { echo "the import does not name the link"; cat "$TOP/import.log"; exit 1; }
if grep -q "imported into" "$TOP/import.log"; then echo "the import says it imported"; exit 1; fi

if "$BENCH" run --xdb "$SHARED/Bench.Xdb" >"$TOP/run.log" 2>&1; then
  echo "the run went through the links"; cat "$TOP/run.log"; exit 1
fi
grep -qF "'$SHARED/Bench.Xdb'" "$TOP/run.log" &&
  grep -qF "is a symbolic link of another user (nobody) that leads to '$PRIVATE/Bench.Xdb'" "$TOP/run.log" ||
  { echo "the run does not name the link"; cat "$TOP/run.log"; exit 1; }

# With an experiment file of the user's own there, the run stops at the
# other user's links to the files it reads and writes.
rm "$SHARED/Bench.Xdb"
cp "$PRIVATE/Bench.Xdb" "$SHARED/Bench.Xdb"
if "$BENCH" run --xdb "$SHARED/Bench.Xdb" >"$TOP/run2.log" 2>&1; then
  echo "the run went through the links"; cat "$TOP/run2.log"; exit 1
fi
names "$TOP/run2.log" Bench.Wdb || { echo "the run does not name the link"; cat "$TOP/run2.log"; exit 1; }

for f in $FILES; do
  cmp -s "$PRIVATE/$f" "$TOP/$f.copy" || { echo "$PRIVATE/$f changed"; exit 1; }
  [ "$f" = Bench.Xdb ] || [ -L "$SHARED/$f" ] || { echo "$SHARED/$f is no link any more"; exit 1; }
done
ls "$PRIVATE" | grep -q -- '-lock\|~' && { echo "files were made beside the private files"; ls "$PRIVATE"; exit 1; }

# The user's own links are followed.
rm "$SHARED/Bench.Xdb"
for f in $FILES; do rm "$SHARED/$f" 2>/dev/null || true; ln -s "$PRIVATE/$f" "$SHARED/$f"; done
"$BENCH" run --xdb "$SHARED/Bench.Xdb" >"$TOP/run3.log" 2>&1 || { echo "the user's own links were refused"; cat "$TOP/run3.log"; exit 1; }
echo "links of others: ok"
