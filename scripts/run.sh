#!/usr/bin/env bash
# Installs what is missing, builds, and starts Veltrane. Where VELTRANE_COM1 is not set,
# the simulated drive is started on a pseudo-terminal and COM1 points at it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target veltrane veltrane-sim
exec ./scripts/run-with-sim.sh "$@"
