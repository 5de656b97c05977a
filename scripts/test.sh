#!/usr/bin/env bash
# Builds everything and runs every test. Arguments go to the configure step
# (scripts/build.sh), e.g. -DKELVO_WARNINGS_AS_ERRORS=ON as CI passes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
