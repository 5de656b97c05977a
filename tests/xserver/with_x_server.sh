#!/usr/bin/env bash
# Runs a program (the arguments) under an X server of its own with a window
# manager: Xvfb on a free display, then openbox on it with the settings
# beside this script, each ready before the next starts, and both ended when
# the program ends. The program's exit status is the script's. An X server
# or window manager that cannot be started fails the run and says why.
#
# With KELVO_X_NO_WINDOW_MANAGER=1 no window manager is started: the program
# (a test that plays the window manager's part itself, or none) has the X
# server alone.
#
# With KELVO_X_BUSY=N (N > 0) the run stands for a busy machine: the X
# server, the window manager and the program (with every program it starts)
# share one processor with N loops that keep it busy, so that each waits its
# turn behind the others and behind the loops, as on a machine whose
# processors all have more work than they can do.
set -u
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xprop xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "with_x_server: $tool is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
work=$(mktemp -d)
server=""
manager=""
loads=()
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  for load in "${loads[@]}"; do kill "$load" 2>/dev/null && wait "$load" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# The processor shared on a busy machine: the first of those this script may
# run on. Everything below is started on it.
pin=()
busy=${KELVO_X_BUSY:-0}
if [ "$busy" -gt 0 ] 2>/dev/null; then
  if ! command -v taskset >/dev/null; then
    echo "with_x_server: taskset (util-linux) is not installed" >&2
    exit 1
  fi
  cpu=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')
  pin=(taskset -c "$cpu")
  # Each loop also ends by itself once this script is gone (killed before
  # it could end them).
  for _ in $(seq "$busy"); do
    "${pin[@]}" sh -c "while kill -0 $$ 2>/dev/null; do :; done" &
    loads+=($!)
  done
fi

# Waits up to 60 s (a loaded machine) for the test in $1 to pass, while the
# process $2 lives; fails naming $3 and its log $4 otherwise.
wait_for() {
  local test=$1 pid=$2 what=$3 log=$4
  for _ in $(seq 1200); do
    eval "$test" && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "with_x_server: $what ended before it was ready:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.05
  done
  echo "with_x_server: $what was not ready within 60 s:" >&2
  cat "$log" >&2
  exit 1
}

# Xvfb picks a free display and writes its number once it takes connections.
# -noreset: by default the server resets when its last client leaves, and a
# readiness probe below that leaves before openbox connects (a loaded
# machine) made openbox's connection fail during that reset.
"${pin[@]}" Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
wait_for '[ -s "$work/display" ]' "$server" "Xvfb" "$work/xvfb.log"
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# openbox is ready once it names itself on the root window.
if [ "${KELVO_X_NO_WINDOW_MANAGER:-0}" != 1 ]; then
  "${pin[@]}" openbox --sm-disable --config-file "$here/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
  manager=$!
  wait_for "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" \
    "$manager" "openbox" "$work/openbox.log"
fi

"${pin[@]}" "$@"
status=$?
exit "$status"
