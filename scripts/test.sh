#!/usr/bin/env bash
# Installs what the build needs, builds everything, runs every test and
# builds the Debian package; then runs every test again built with
# AddressSanitizer and UBSan, and every fuzz target briefly on its kept corpus.
# Each step's time and the compiler cache's hits are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/lib/build-setup.sh

steps=()
step() {
  local start=$SECONDS
  "$@"
  steps+=("$(printf '%5d s  %s' $((SECONDS - start)) "$*")")
}

# This run's compilations only, whatever else shares the cache.
stats_log=
if command -v ccache >/dev/null; then
  stats_log=$(mktemp)
  trap 'rm -f "$stats_log"' EXIT
  export CCACHE_STATSLOG=$stats_log
fi

step bash scripts/build.sh
# A test that hangs fails after five minutes instead of holding the run.
step bash -c 'cd build && ctest --output-on-failure -j "$(nproc)" --timeout 300'
# The Debian package from the same build (build/quillcart_<version>_<arch>.deb).
step bash -c 'cd build && cpack -G DEB'
step bash scripts/test-sanitized.sh
step bash scripts/fuzz.sh smoke

printf '%s\n' "${steps[@]}"
if [[ -n $stats_log ]]; then
  ccache --show-log-stats --verbose | grep -E '^(Cacheable calls|  Hits|  Misses|Uncacheable)' || true
fi
