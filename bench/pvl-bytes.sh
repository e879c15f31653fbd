#!/usr/bin/env bash
# Checks that the PVL readers and writers produce the same bytes as when the
# sums were recorded: the benchmark documents are read and written by the
# PVL benchmarks (--write-outputs) and the files' SHA-256 sums are compared
# with bench/pvl-bytes.sha256.
#   bench/pvl-bytes.sh [build-dir]           compare (the default build dir is build)
#   bench/pvl-bytes.sh [build-dir] --record  record the sums anew
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
sums="$here/pvl-bytes.sha256"
out="$(mktemp -d /tmp/pvl-bytes-XXXXXX)"
trap 'rm -rf "$out"' EXIT

"$build/bench/PvlReadBench" --write-outputs="$out"
"$build/bench/PvlWriteBench" --write-outputs="$out"

if [ "${2:-}" = "--record" ]; then
  (cd "$out" && sha256sum *.pvl) > "$sums"
  echo "recorded:"
  cat "$sums"
  exit 0
fi

if (cd "$out" && sha256sum --check --strict "$sums"); then
  echo "PVL bytes unchanged"
else
  echo "PVL bytes differ from the recorded ones" >&2
  exit 1
fi
