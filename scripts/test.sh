#!/usr/bin/env bash
# Installs what the build needs, builds everything, runs every test and
# builds the Debian package, then runs every test again under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)"
# The Debian package from the same build (build/quillcart_<version>_<arch>.deb).
cpack -G DEB
cd ..
# The whole suite once more, built with AddressSanitizer and UBSan.
bash scripts/test-sanitized.sh
