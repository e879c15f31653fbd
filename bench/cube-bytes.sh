#!/usr/bin/env bash
# Checks that cube writing and the processing copies produce the same bytes as
# when the sums were recorded: the process benchmark writes its source cubes
# and small cubes of every pixel type, byte order, layout and scaling, with
# their copies by line and by tile (--write-outputs), and the files' SHA-256
# sums are compared with bench/cube-bytes.sha256.
#   bench/cube-bytes.sh [build-dir]           compare (the default build dir is build)
#   bench/cube-bytes.sh [build-dir] --record  record the sums anew
# The source cubes are 64 MiB here (--size); their contents follow the same
# rule at every size.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
sums="$here/cube-bytes.sha256"
out="$(mktemp -d /tmp/cube-bytes-XXXXXX)"
trap 'rm -rf "$out"' EXIT

ZEZUZODU="$build/testtree" "$build/bench/ProcessBench" --size=64M --write-outputs="$out"

if [ "${2:-}" = "--record" ]; then
  (cd "$out" && sha256sum *.cub) > "$sums"
  echo "recorded $(wc -l < "$sums") sums"
  exit 0
fi

if (cd "$out" && sha256sum --check --strict --quiet "$sums"); then
  echo "cube bytes unchanged ($(wc -l < "$sums") files)"
else
  echo "cube bytes differ from the recorded ones" >&2
  exit 1
fi
