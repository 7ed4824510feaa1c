#!/usr/bin/env bash
# Sums a build tree's compile and link times by kind of step, from Ninja's
# log of its latest build of each output (times on one core; a cold build
# needs CCACHE_DISABLE=1 or an empty cache to mean anything). With --files N,
# also the N slowest steps.
#
#   scripts/build-times.sh [BUILD_DIR] [--files N]
set -euo pipefail
dir=build
top=0
while (($#)); do
  case $1 in
    --files) top=$2; shift 2 ;;
    *) dir=$1; shift ;;
  esac
done
log=$dir/.ninja_log
[[ -f $log ]] || { echo "build-times: no $log" >&2; exit 2; }

# The last line per output wins: it is the build that made the file there now.
steps=$(awk '
  /^#/ { next }
  { ms[$4] = $2 - $1 }
  END { for (out in ms) printf "%.1f %s\n", ms[out] / 1000, out }' "$log")

kind_of() {
  case $1 in
    *cmake_pch.hxx.gch | *cmake_pch.hxx.pch) echo "precompiled headers of the tests" ;;
    tests/*.o) echo "test files" ;;
    bench/*.o) echo "benchmark files" ;;
    fuzz/*.o) echo "fuzz target files" ;;
    cli/*.o) echo "command-line tool files" ;;
    *.o) echo "product files" ;;
    *.so | *.a | bin/*) echo "linking" ;;
    *) echo "other steps (moc, uic, copies)" ;;
  esac
}

while read -r seconds out; do
  printf '%s\t%s\n' "$(kind_of "$out")" "$seconds"
done <<<"$steps" | awk -F'\t' '
  { sum[$1] += $2; n[$1]++; total += $2 }
  END {
    for (k in sum) printf "%9.1f s  %4d steps  %s\n", sum[k], n[k], k
    printf "%9.1f s  %4d steps  total\n", total, NR
  }' | sort -rn
if ((top > 0)); then
  echo
  sort -rn <<<"$steps" | head -n "$top" | awk '{ printf "%9.1f s  %s\n", $1, $2 }'
fi
