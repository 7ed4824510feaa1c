# shellcheck shell=bash
# Sourced by the build scripts: the compiler cache and the two build trees'
# configurations, so that every script builds a tree the same way.
#
#   configure_plain [CMAKE-ARGS...]       build/: GCC, RelWithDebInfo
#   configure_sanitized [CMAKE-ARGS...]   build-asan/: clang with AddressSanitizer
#                                         and UBSan, and the fuzz targets
#   configure_demo DIR [CMAKE-ARGS...]    the demo's programs only (scripts/run.sh)
#
# Both pass ccache as the compiler launcher when it is installed. The cache
# keys on paths relative to the checkout (CCACHE_BASEDIR) and ignores the
# build folder's own path (CCACHE_NOHASHDIR), so a fresh clone elsewhere
# still hits. The precompiled headers of the tests need the sloppiness: their
# .gch is written just before the files that use it.

quillcart_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

quillcart_launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$quillcart_root}
  export CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
  quillcart_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

configure_plain() {
  cmake -S "$quillcart_root" -B "$quillcart_root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUILLCART_BENCH=OFF "${quillcart_launcher[@]}" "$@"
}

# The sanitizers' reports need file and line only: line tables instead of
# full debug information, which is a good part of each file's compile time.
configure_sanitized() {
  cmake -S "$quillcart_root" -B "$quillcart_root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DQUILLCART_SANITIZE=ON -DQUILLCART_FUZZ=ON -DQUILLCART_BENCH=OFF "${quillcart_launcher[@]}" "$@"
}

# Optimised without debug information, no tests or benchmarks, Qt's headers
# precompiled once per library: the shortest first build of programs that
# run as they will for the merchant.
configure_demo() {
  local tree=$1
  shift
  cmake -S "$quillcart_root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DQUILLCART_TESTS=OFF -DQUILLCART_BENCH=OFF -DQUILLCART_PRODUCT_PCH=ON "${quillcart_launcher[@]}" "$@"
}
