#!/usr/bin/env bash
# In a shared sticky folder another user makes the name of the project
# folder a symbolic link to the user's private project, and puts things that
# this program never makes at the names of the bench files' work files and
# at a lock name. An import and a run follow no such link and remove none of
# those things: each stops (or, for a work file's name, goes on past it)
# with a message that names it, and the private project keeps every byte.
#   test_others_in_a_shared_folder.sh KELVO_BENCH FIXTURES_DIR
set -euo pipefail
BENCH=$1
FIX=$2
if [ "$(id -u)" != 0 ]; then echo "acting as another user needs root"; exit 77; fi
TOP=$(mktemp -d)
trap 'rm -rf "$TOP"' EXIT
SHARED=$TOP/shared
PRIVATE=$TOP/private
PROJ=$SHARED/proj
mkdir -p "$SHARED" "$PRIVATE"
chmod 1777 "$SHARED"
chmod 700 "$PRIVATE"
INPUT=("$FIX/UFGA.SOL" "$FIX/UFGA8201.WTH" "$FIX/UFGA8201.MZX")
FILES="Bench.Xdb Bench.Rdb Bench.Sdb Bench.Wdb crops.cdb"
"$BENCH" import --out "$PRIVATE" "${INPUT[@]}" >/dev/null
"$BENCH" run --xdb "$PRIVATE/Bench.Xdb" >/dev/null
for f in $FILES; do cp "$PRIVATE/$f" "$TOP/$f.copy"; done
fail() { echo "$1"; [ -f "${2:-}" ] && cat "$2"; exit 1; }

# Another user's link at the project folder's name, to the private project.
ln -s "$PRIVATE" "$PROJ"
chown -h 65534:65534 "$PROJ"
LINK="is reached through the folder '$PROJ', a symbolic link of another user (nobody) that leads to '$PRIVATE'"
if "$BENCH" import --out "$PROJ" "${INPUT[@]}" >"$TOP/import.log" 2>&1; then
  fail "the import went through the folder's link" "$TOP/import.log"
fi
grep -qF "$LINK" "$TOP/import.log" || fail "the import does not name the folder's link" "$TOP/import.log"
if "$BENCH" run --xdb "$PROJ/Bench.Xdb" >"$TOP/run.log" 2>&1; then
  fail "the run went through the folder's link" "$TOP/run.log"
fi
grep -qF "$LINK" "$TOP/run.log" || fail "the run does not name the folder's link" "$TOP/run.log"
for f in $FILES; do cmp -s "$PRIVATE/$f" "$TOP/$f.copy" || fail "$PRIVATE/$f changed"; done
if ls "$PRIVATE" | grep -q -- '-lock\|~'; then fail "files were made in the private folder"; fi
[ -L "$PROJ" ] || fail "the link was removed"
rm "$PROJ"

# Things this program never makes at the names of its work files: each is
# left as it stands. The import stops at the first, naming it; a run goes on
# and names each on its error output.
mkdir "$PROJ"
"$BENCH" import --out "$PROJ" "${INPUT[@]}" >/dev/null
echo "the user's other file" >"$TOP/elsewhere"
ln -s "$TOP/elsewhere" "$PROJ/Bench.Xdb.new~"
chown -h 65534:65534 "$PROJ/Bench.Xdb.new~"
mkfifo "$PROJ/Bench.Rdb.new~"
mkdir "$PROJ/Bench.Sdb.new~"
mknod "$PROJ/Bench.Wdb.new~" c 1 3
echo "theirs" >"$PROJ/crops.cdb.new~"
chown 65534:65534 "$PROJ/crops.cdb.new~"
if "$BENCH" import --out "$PROJ" "${INPUT[@]}" >"$TOP/import2.log" 2>&1; then
  fail "the import went past what stands at a work file's name" "$TOP/import2.log"
fi
grep -qF "its work file '$PROJ/Bench.Xdb.new~' is a symbolic link that this program did not make" \
  "$TOP/import2.log" || fail "the import does not name the work file's name" "$TOP/import2.log"
"$BENCH" run --xdb "$PROJ/Bench.Xdb" >"$TOP/run2.log" 2>&1 || fail "the run failed" "$TOP/run2.log"
for left in "Bench.Xdb.new~' is left alone: it is a symbolic link" \
            "Bench.Rdb.new~' is left alone: it is a pipe (FIFO)" \
            "Bench.Sdb.new~' is left alone: it is a folder" \
            "Bench.Wdb.new~' is left alone: it is a device" \
            "crops.cdb.new~' is left alone: it belongs to another user (nobody)"; do
  grep -qF "The work file '$PROJ/$left" "$TOP/run2.log" || fail "the run does not name $left" "$TOP/run2.log"
done
[ -L "$PROJ/Bench.Xdb.new~" ] && [ -p "$PROJ/Bench.Rdb.new~" ] && [ -d "$PROJ/Bench.Sdb.new~" ] &&
  [ -c "$PROJ/Bench.Wdb.new~" ] && [ -f "$PROJ/crops.cdb.new~" ] || fail "a thing at a work file's name was removed"
[ "$(cat "$TOP/elsewhere")" = "the user's other file" ] || fail "the file a link leads to changed"
rm -r "$PROJ"/*.new~

# A socket at a lock name is no lock file: a run and an import both stop,
# naming it.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$PROJ/Bench.Rdb-lock"
LOCK="its lock file '$PROJ/Bench.Rdb-lock' is not a file"
if "$BENCH" run --xdb "$PROJ/Bench.Xdb" >"$TOP/run3.log" 2>&1; then fail "the run went on" "$TOP/run3.log"; fi
grep -qF "$LOCK" "$TOP/run3.log" || fail "the run does not name the lock name" "$TOP/run3.log"
if "$BENCH" import --out "$PROJ" "${INPUT[@]}" >"$TOP/import3.log" 2>&1; then
  fail "the import went on" "$TOP/import3.log"
fi
grep -qF "$LOCK" "$TOP/import3.log" || fail "the import does not name the lock name" "$TOP/import3.log"
[ -S "$PROJ/Bench.Rdb-lock" ] || fail "the socket was removed"
echo "others in a shared folder: ok"
