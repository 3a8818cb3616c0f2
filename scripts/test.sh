#!/usr/bin/env bash
# Builds everything in the dev preset and runs every test: unit tests beside each library and
# the whole-program tests in tests/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
