#!/usr/bin/env bash
# Builds the shipped (release) deliverables and runs each one: its name, then its output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/ensure-packages.sh
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
cmake --install build/release --prefix build/release/dist >/dev/null
for program in greeter salute roster tagbox newsdesk drillplan quotepick stepper; do
  binary="build/release/dist/bin/$program"
  [ -x "$binary" ] || continue
  echo "== $program"
  "$binary"
done
