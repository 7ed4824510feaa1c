#!/usr/bin/env bash
# Installs what the build needs, builds Quillcart and starts it on the
# desktop's display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
exec build/bin/zovcall ShowAbout
