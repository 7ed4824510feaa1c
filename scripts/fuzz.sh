#!/usr/bin/env bash
# The libFuzzer targets of fuzz/ (built with clang in the sanitizer tree,
# build-asan, as scripts/test-sanitized.sh configures it).
#
#   scripts/fuzz.sh smoke          every target for a short fixed time on a copy of
#                                  its kept corpus, two at a time; fails when any
#                                  target fails
#   scripts/fuzz.sh long [RUNS]    every target, one after the other, for RUNS
#                                  executions (default 1000000); prints the runs and
#                                  seconds per target. New inputs gather in
#                                  build-asan/corpus-long/<target>, crashes in
#                                  build-asan/crashes/<target>
#   scripts/fuzz.sh merge          adds the inputs of the long runs that reach new
#                                  edges to the kept corpus (-merge=1; edges only,
#                                  not hit counts, so the kept corpus stays small)
#
# FUZZ_TARGETS="a_fuzz b_fuzz" limits any mode to those targets; FUZZ_SECONDS
# sets the smoke time per target (default 10) and FUZZ_JOBS how many run at
# once (default 2); FUZZ_MAX_SECONDS caps each long run's time as well.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
mode=${1:-smoke}
build=$root/build-asan
source scripts/lib/build-setup.sh

build_fuzzers() {
  if ! grep -qs '^QUILLCART_FUZZ:BOOL=ON$' "$build/CMakeCache.txt"; then
    configure_sanitized >/dev/null
  fi
  cmake --build "$build" --target fuzzers
}

targets() {
  if [[ -n ${FUZZ_TARGETS:-} ]]; then
    echo "$FUZZ_TARGETS"
  else
    for source in fuzz/*_fuzz.cpp; do basename "$source" .cpp; done
  fi
}

# The page readers share their seeds (corpus/pages) and their dictionary.
reads_pages() {
  case $1 in html_scanner_fuzz | purchase_reader_fuzz | convert_fuzz | button_survey_fuzz) return 0 ;; esac
  return 1
}

# Copies the target's kept corpus (and the shared seeds it reads) into $2.
seed_corpus() {
  mkdir -p "$2"
  if [[ -d fuzz/corpus/$1 ]]; then cp -rn "fuzz/corpus/$1/." "$2/"; fi
  if reads_pages "$1"; then cp -rn fuzz/corpus/pages/. "$2/"; fi
  return 0
}

# The target's dictionary, when it has one.
dictionary() {
  local dict=$root/fuzz/dict/$1.dict
  if reads_pages "$1"; then dict=$root/fuzz/dict/html.dict; fi
  [[ -f $dict ]] && echo "-dict=$dict"
  return 0
}

# One smoke run; its exit status goes to $work/<target>.status.
smoke_one() {
  local target=$1 seconds=$2 status=0
  mkdir -p "$work/$target.run"
  # shellcheck disable=SC2046
  (cd "$work/$target.run" && "$build/bin/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
     -print_final_stats=1 $(dictionary "$target") "$work/$target" >"$work/$target.log" 2>&1) || status=$?
  echo "$status" >"$work/$target.status"
}

smoke() {
  local seconds=${FUZZ_SECONDS:-10} jobs=${FUZZ_JOBS:-2} failed=() running=0
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  local all
  read -r -a all <<<"$(targets | tr "\n" " ")"
  for target in "${all[@]}"; do
    seed_corpus "$target" "$work/$target"
    if ((running >= jobs)); then
      wait -n
      running=$((running - 1))
    fi
    smoke_one "$target" "$seconds" &
    running=$((running + 1))
  done
  wait
  # Reported in a fixed order, whichever finished first.
  for target in "${all[@]}"; do
    echo "== $target (${seconds}s)"
    if [[ $(cat "$work/$target.status") != 0 ]]; then
      failed+=("$target")
      tail -n 60 "$work/$target.log"
    else
      grep -E '^(Done|stat::number_of_executed_units)' "$work/$target.log" || true
    fi
  done
  if ((${#failed[@]})); then
    echo "fuzz smoke: failed: ${failed[*]}" >&2
    return 1
  fi
  echo "fuzz smoke: every target passed"
}

long() {
  local runs=${1:-1000000} failed=() cap=()
  if [[ -n ${FUZZ_MAX_SECONDS:-} ]]; then cap=(-max_total_time="$FUZZ_MAX_SECONDS"); fi
  printf '%-28s %12s %10s\n' target executions seconds
  for target in $(targets); do
    local corpus=$build/corpus-long/$target crashes=$build/crashes/$target log=$build/long-$target.log
    mkdir -p "$crashes"
    seed_corpus "$target" "$corpus"
    local start=$SECONDS
    # shellcheck disable=SC2046
    if ! nice "$build/bin/$target" -runs="$runs" "${cap[@]}" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
          -artifact_prefix="$crashes/" $(dictionary "$target") "$corpus" >"$log" 2>&1; then
      failed+=("$target")
    fi
    local executed
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    printf '%-28s %12s %10s\n' "$target" "${executed:-?}" "$((SECONDS - start))"
  done
  if ((${#failed[@]})); then
    echo "fuzz long: failed: ${failed[*]} (see build-asan/long-<target>.log and build-asan/crashes/)" >&2
    return 1
  fi
}

merge() {
  for target in $(targets); do
    [[ -d $build/corpus-long/$target ]] || continue
    mkdir -p "fuzz/corpus/$target"
    # shellcheck disable=SC2046
    "$build/bin/$target" -merge=1 -use_counters=0 -rss_limit_mb=2048 -timeout=20 $(dictionary "$target") \
      "fuzz/corpus/$target" "$build/corpus-long/$target" >"$build/merge-$target.log" 2>&1
    echo "$target: $(ls "fuzz/corpus/$target" | wc -l) inputs"
  done
}

case $mode in
  smoke) build_fuzzers && smoke ;;
  long) build_fuzzers && long "${2:-1000000}" ;;
  merge) build_fuzzers && merge ;;
  *) echo "usage: scripts/fuzz.sh smoke | long [RUNS] | merge" >&2; exit 2 ;;
esac
