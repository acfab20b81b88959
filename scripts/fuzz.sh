#!/usr/bin/env bash
# Fuzzes the readers of outside input (fuzz/fuzz_*.cpp) with libFuzzer under
# AddressSanitizer and UndefinedBehaviorSanitizer, built with clang in a
# build folder of their own (never the normal one).
#
#   scripts/fuzz.sh [TARGET] [SECONDS]   fuzz one target (fuzz_printdesign or printdesign),
#                                        or with none every target in turn; SECONDS each (60)
#   scripts/fuzz.sh --runs N [TARGET]    the same, N executions each instead of a time
#   scripts/fuzz.sh --replay [TARGET]    run every committed corpus file and every past
#                                        crash once (what CI does); fails on any finding
#   scripts/fuzz.sh --list               the targets
#
# Seeds are in fuzz/corpus/<target>/, dictionaries in fuzz/dict/<target>.dict.
# An input slower than FUZZ_TIMEOUT seconds (1) is a finding: on a loaded machine
# check it alone before taking it for a hang. Inputs grow to FUZZ_MAX_LEN bytes
# (16384); a smaller bound keeps a slow target's rate up.
# What a run adds to the corpus stays in the build folder; a crash, leak or
# broken property is written to fuzz/crashes/<target>/ and stays there, replayed
# by CI, once it is mended.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
CXX_FUZZ=${FUZZ_CXX:-clang++}
CC_FUZZ=${FUZZ_CC:-clang}

targets() { ls fuzz/fuzz_*.cpp | xargs -n1 basename | sed 's/\.cpp$//'; }

mode=fuzz
runs=
case "${1:-}" in
    --replay) mode=replay; shift ;;
    --list) targets; exit 0 ;;
    --runs) runs=${2:?--runs N}; shift 2 ;;
esac
target=${1:-}
seconds=${2:-60}
if [ -n "$target" ] && [[ "$target" != fuzz_* ]]; then target=fuzz_$target; fi
if [ -n "$target" ] && [ ! -f "fuzz/$target.cpp" ]; then
    echo "no such fuzz target: $target (scripts/fuzz.sh --list)" >&2
    exit 2
fi
list=${target:-$(targets)}

if ! command -v "$CXX_FUZZ" >/dev/null; then
    echo "$CXX_FUZZ not found (scripts/deps.sh installs clang)" >&2
    exit 1
fi
CC=$CC_FUZZ CXX=$CXX_FUZZ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
    -DLANYI_FUZZ=ON -DLANYI_BUILD_TESTS=OFF -DLANYI_BUILD_BENCH=OFF >/dev/null || exit 1
# shellcheck disable=SC2086
cmake --build "$BUILD" --target $list || exit 1

export QT_QPA_PLATFORM=offscreen
# Leaks are findings, and none is suppressed.
# A campaign keeps no allocation stacks (malloc_context_size=0): Qt is built
# without frame pointers, so the fast unwinder reads stack garbage past its
# frames, every allocation's stack comes out new, and the sanitizer's store of
# them grows by kilobytes per input until the run dies of memory. Finding a
# fault needs no stacks; the replay of what a run saved keeps them whole.
if [ "$mode" = replay ]; then
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
else
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:malloc_context_size=0}
fi
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

rc=0
for t in $list; do
    bin=$BUILD/fuzz/$t
    seeds=fuzz/corpus/${t#fuzz_}
    crashes=fuzz/crashes/${t#fuzz_}
    dict=fuzz/dict/${t#fuzz_}.dict
    if [ "$mode" = replay ]; then
        files=$(find "$seeds" "$crashes" -type f 2>/dev/null | sort)
        n=$(echo "$files" | grep -c . || true)
        start=$(date +%s%N)
        # shellcheck disable=SC2086
        if [ "$n" -gt 0 ] && ! "$bin" -timeout=10 $files >"$BUILD/replay-$t.log" 2>&1; then
            echo "FAILED $t (see $BUILD/replay-$t.log)"
            tail -n 40 "$BUILD/replay-$t.log"
            rc=1
            continue
        fi
        ms=$((($(date +%s%N) - start) / 1000000))
        printf 'replayed %-22s %4d inputs in %d.%03d s\n' "$t" "$n" $((ms / 1000)) $((ms % 1000))
        continue
    fi
    work=$BUILD/corpus/${t#fuzz_}
    mkdir -p "$work" "$crashes"
    args=(-timeout=${FUZZ_TIMEOUT:-1} -rss_limit_mb=2048 -max_len=${FUZZ_MAX_LEN:-16384} -print_final_stats=1 "-artifact_prefix=$crashes/")
    [ -f "$dict" ] && args+=("-dict=$dict")
    if [ -n "$runs" ]; then args+=("-runs=$runs"); else args+=("-max_total_time=$seconds"); fi
    echo "== $t"
    nice -n 10 "$bin" "${args[@]}" "$work" "$seeds" || rc=1
done
exit $rc
