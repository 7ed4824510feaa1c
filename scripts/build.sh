#!/usr/bin/env bash
# Installs what the build needs and builds the programs, the library and the
# tests in build/ (the benchmarks: scripts/bench-ratios.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/lib/build-setup.sh
configure_plain
cmake --build build
