#!/usr/bin/env bash
# Installs what the build needs, builds everything, runs every test and
# builds the Debian package; then runs every test again built with
# AddressSanitizer and UBSan, and every fuzz target briefly on its kept corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)")
# The Debian package from the same build (build/quillcart_<version>_<arch>.deb).
(cd build && cpack -G DEB)
bash scripts/test-sanitized.sh
bash scripts/fuzz.sh smoke
