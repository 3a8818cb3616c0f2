#!/usr/bin/env bash
# Builds everything in the dev preset and runs every test: unit tests beside each library and
# the whole-program tests in tests/. Then the same in the release preset, the build users run:
# what its optimiser does to the stack traces is only seen there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh
cmake --preset dev
cmake --build --preset dev
ctest --preset dev
cmake --preset release
cmake --build --preset release
ctest --preset release
