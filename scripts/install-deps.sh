#!/usr/bin/env bash
# Installs the Debian packages the library builds and tests with, skipping those already present;
# the packages named as arguments too.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  qtbase5-dev libqt5sql5-sqlite libqt5sql5-psql libqt5svg5-dev libqt5opengl5-dev
  libqwt-qt5-dev libxerces-c-dev libprotobuf-dev protobuf-compiler
  libgeos++-dev libgsl-dev libgmm-dev libsuperlu-dev libsuitesparse-dev
  libboost-dev libtnt-dev libjama-dev libopenjp2-7-dev libx11-dev libceres-dev
  bc fonts-dejavu-core gdal-bin grokj2k-tools imagemagick libopenjp2-tools
  libxml2-utils postgresql proj-bin python3-astropy python3-erfa python3-gdal
  python3-jplephem python3-numexpr python3-numpy python3-pil python3-protobuf python3-pyproj
  python3-scipy python3-shapely python3-skyfield qt5-image-formats-plugins
  x11-utils xdotool
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
