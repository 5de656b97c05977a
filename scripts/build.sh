#!/usr/bin/env bash
# Configures and builds Kelvo into build/ (program folder: build/program/).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja "$@" >/dev/null
cmake --build build
