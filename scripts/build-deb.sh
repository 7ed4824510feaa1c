#!/usr/bin/env bash
# Builds the Debian package build/quillcart_<version>_<arch>.deb from the
# install rules (installs what the build needs first). Install it with
#   apt-get install ./build/quillcart_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
cd build
rm -f quillcart_*.deb
cpack -G DEB
ls quillcart_*.deb
