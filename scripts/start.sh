#!/usr/bin/env bash
# Builds Kelvo with its program folder and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec build/program/kelvo "$@"
