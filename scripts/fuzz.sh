#!/usr/bin/env bash
# Runs a libFuzzer campaign on one harness of fuzz/ by hand.
#   scripts/fuzz.sh TARGET SECONDS      e.g. scripts/fuzz.sh pvl 600
# Builds the clang fuzz build in build-fuzz/ when needed. New inputs go to
# build-fuzz/fuzz-work/TARGET (the committed seed corpus is only read), inputs
# that fail to build-fuzz/fuzz-artifacts/TARGET/. FUZZ_WORKERS=N runs N fuzzing
# processes (libFuzzer's -fork); the default is one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -ne 2 ]; then
  echo "usage: $0 TARGET SECONDS (targets: $(ls -d fuzz/*/corpus | cut -d/ -f2 | tr '\n' ' '))" >&2
  exit 2
fi
target=$1
seconds=$2
[ -d "fuzz/$target/corpus" ] || { echo "no harness named $target" >&2; exit 2; }

builddir=build-fuzz
if [ ! -f "$builddir/build.ninja" ]; then
  cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVA_FUZZ=ON \
    -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_BENCH=OFF
fi
cmake --build "$builddir" -j "${FUZZ_BUILD_JOBS:-4}" --target "fuzz_$target"

work="$builddir/fuzz-work/$target"
artifacts="$builddir/fuzz-artifacts/$target"
mkdir -p "$work" "$artifacts"
export ZEZUZODU="$root/$builddir/testtree" LC_ALL=C QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$root/test/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
workers=${FUZZ_WORKERS:-1}
fork=()
[ "$workers" -gt 1 ] && fork=(-fork="$workers" -ignore_crashes=0)
exec "$builddir/fuzz/fuzz_$target" "${fork[@]}" -max_total_time="$seconds" -timeout=20 \
  -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$artifacts/" "$work" "fuzz/$target/corpus"
