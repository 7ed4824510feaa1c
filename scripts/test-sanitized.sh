#!/usr/bin/env bash
# Installs the packages, builds everything with AddressSanitizer and UBSan
# (clang) in build-asan, the fuzz targets with it, and runs the whole suite
# there. Any report fails the run; only the leak suppressions in
# tests/lsan.supp are accepted.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

source scripts/lib/build-setup.sh
configure_sanitized
cmake --build build-asan

# Children (zovcall, the plain host, the sandbox) inherit these.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
cd build-asan
ctest -j"${JOBS:-$(nproc)}" --output-on-failure --timeout 300
