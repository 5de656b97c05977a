#!/usr/bin/env bash
# Configures and builds Kelvo into build/ (program folder: build/program/).
# Arguments go to the configure step, whose output is shown: a setting that
# is refused or a package that is missing is told there.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja "$@"
cmake --build build
