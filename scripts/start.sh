#!/usr/bin/env bash
# Builds Kelvo with its program folder and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
if [ -x build/program/kelvo ]; then
  exec build/program/kelvo "$@"
else
  echo "Program folder built in build/program/ (the main window is not built yet)."
fi
