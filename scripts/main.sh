#!/usr/bin/env bash
# Installs what is missing, builds and installs the library into this tree (inc/, lib/),
# then builds a small program against the installed library with find_package(Orva) and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

./scripts/install-deps.sh
jobs=$(nproc)
export CCACHE_BASEDIR="$root"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX="$root"
cmake --build build-release -j "$jobs"
cmake --install build-release

cmake -S examples/pvlroundtrip -B build-example -G Ninja -DCMAKE_PREFIX_PATH="$root"
cmake --build build-example
export ZEZUZODU="$root"
./build-example/pvlroundtrip "${1:-examples/pvlroundtrip/sample.lbl}" "${2:-build-example/sample-out.lbl}"
