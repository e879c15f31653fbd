#!/usr/bin/env bash
# Installs what is missing, builds the library and installs it into install/ (an installation
# tree: inc/, lib/, OrvaPreferences, version, data/base), then builds a small program against
# the installed library with find_package(Orva) and runs it with ZEZUZODU naming that tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

./scripts/install-deps.sh
jobs=$(nproc)
export CCACHE_BASEDIR="$root"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVA_BUILD_TESTS=OFF -DORVA_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX="$root/install"
cmake --build build-release -j "$jobs"
cmake --install build-release

cmake -S examples/pvlroundtrip -B build-example -G Ninja -DCMAKE_PREFIX_PATH="$root/install"
cmake --build build-example
export ZEZUZODU="$root/install"
./build-example/pvlroundtrip "${1:-examples/pvlroundtrip/sample.lbl}" "${2:-build-example/sample-out.lbl}"
