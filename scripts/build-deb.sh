#!/usr/bin/env bash
# Builds the Debian package build/quillcart_<version>_<arch>.deb from the
# install rules. Install it with   apt-get install ./build/quillcart_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
rm -f quillcart_*.deb
cpack -G DEB
ls quillcart_*.deb
