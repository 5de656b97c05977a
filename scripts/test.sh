#!/usr/bin/env bash
# Builds everything as CI does (every compiler warning an error) and runs
# every test. Arguments go to the configure step after that setting
# (scripts/build.sh), e.g. -DKELVO_SHARED_DATA_DIR=/path/to/data, or
# -DKELVO_WARNINGS_AS_ERRORS=OFF to build past warnings.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DKELVO_WARNINGS_AS_ERRORS=ON "$@"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
