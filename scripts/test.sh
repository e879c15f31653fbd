#!/usr/bin/env bash
# Installs what is missing, builds the library and runs every test.
#   scripts/test.sh              release-with-debug-info build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan       ThreadSanitizer build in build-tsan/ (its tests only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

sanitize=OFF
tsan=OFF
builddir=build
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=ON; builddir=build-asan ;;
    --tsan) tsan=ON; builddir=build-tsan ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done

if [ "$tsan" = ON ]; then
  # The tsan build's wrappers of Qt read the connection lists of a signal's sender (Qt's private headers).
  ./scripts/install-deps.sh qtbase5-private-dev
else
  ./scripts/install-deps.sh
fi
jobs=$(nproc)
btype=RelWithDebInfo
[ "$sanitize" = ON ] && btype=Debug
export CCACHE_BASEDIR="$root"
if [ "$sanitize" = ON ] && [ "$tsan" = ON ]; then
  echo "--sanitize and --tsan need builds of their own: give one of them" >&2; exit 2
fi
if [ "$tsan" = ON ]; then
  # The threads of the library and its tests under ThreadSanitizer; the suppressions and the
  # annotations of Qt's synchronisation come with the build (test/tsan.supp, test/tsan/).
  cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=$btype -DORVA_TSAN=ON
  cmake --build "$builddir" -j "$jobs"
  ctest --test-dir "$builddir" -j "$jobs" --output-on-failure --timeout 1200
  exit 0
fi
cmake -S . -B "$builddir" -G Ninja -DCMAKE_BUILD_TYPE=$btype -DORVA_SANITIZE=$sanitize
cmake --build "$builddir" -j "$jobs"
ctest --test-dir "$builddir" -j "$jobs" --output-on-failure --timeout 600

# The clang fuzzing build (the one scripts/fuzz.sh runs campaigns in): the library and the
# harnesses with AddressSanitizer and UndefinedBehaviorSanitizer, every corpus replayed through it.
fuzzdir=build-fuzz
cmake -S . -B "$fuzzdir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVA_FUZZ=ON \
  -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_BENCH=OFF
cmake --build "$fuzzdir" -j "$jobs"
ctest --test-dir "$fuzzdir" -j "$jobs" --output-on-failure --timeout 600
