#!/usr/bin/env bash
# Installs what the build needs, builds everything, runs every test and
# builds the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)"
# The Debian package from the same build (build/quillcart_<version>_<arch>.deb).
cpack -G DEB
(cd "$(git rev-parse --show-toplevel 2>/dev/null || echo ..)" && bash scripts/fuzz.sh smoke)
