#!/usr/bin/env bash
# Installs what is missing, builds the library and installs it into install/ (an installation
# tree: inc/, lib/, OrvaPreferences, version, data/base), then builds a small program against
# the installed library with find_package(Orva) and runs it with ZEZUZODU naming that tree
# (and ORVA3DATA its data area).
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

export ZEZUZODU="$root/install"
export ORVA3DATA="$ZEZUZODU/data"

# A PVL label read, extended, written and read back.
cmake -S examples/pvlroundtrip -B build-example -G Ninja -DCMAKE_PREFIX_PATH="$root/install"
cmake --build build-example
./build-example/pvlroundtrip examples/pvlroundtrip/sample.lbl build-example/sample-out.lbl

# A generated cube scaled line by line into a new cube with its history, and the
# statistics of the result.
cmake -S examples/cubescale -B build-cubescale -G Ninja -DCMAKE_PREFIX_PATH="$root/install"
cmake --build build-cubescale
./build-cubescale/makecube build-cubescale/in.cub
./build-cubescale/cubescale FROM=build-cubescale/in.cub TO=build-cubescale/out.cub FACTOR=2 OFFSET=-1

# A map-projected cube of Mars sized from a ground range through the program's own
# projection plug-in, filled with the latitude of each pixel, then read back: pixels
# mapped to the ground and a ground point back to its pixel.
cmake -S examples/mapcube -B build-mapcube -G Ninja -DCMAKE_PREFIX_PATH="$root/install"
cmake --build build-mapcube
(cd build-mapcube && ./mapcube mars.cub)

# A framing image of Mars from a circular orbit, with the geometry attached as SPICE cache
# tables and instrument values: each pixel shaded through the cube's camera model (a plug-in
# of the program's own), pixels mapped to the ground and ground points back to pixels.
cmake -S examples/cameracube -B build-cameracube -G Ninja -DCMAKE_PREFIX_PATH="$root/install"
cmake --build build-cameracube
(cd build-cameracube && ./cameracube mars-framing.cub)

# Four overlapping framing images of Mars along one orbit, taken through the camera cube
# example's plug-in, and a control network of ground points measured in them (a-priori points
# moved off the truth, a few held) adjusted by the bundle adjustment, dense and then sparse:
# the iterations, sigma0 and how far the ground points moved toward the truth.
cmake -S examples/bundleadjust -B build-bundleadjust -G Ninja -DCMAKE_PREFIX_PATH="$root/install"
cmake --build build-bundleadjust
(cd build-bundleadjust && ./bundleadjust)

# A small cube viewer: the viewer main window with the library's tools and the rubber band,
# on Qt's offscreen platform, showing a generated 3-band cube in colour and the map cube of
# the map cube example (from its folder, whose projection plug-in it uses); a picture of the
# window goes to build-viewer/viewer.png.
cmake -S examples/viewer -B build-viewer -G Ninja -DCMAKE_PREFIX_PATH="$root/install"
cmake --build build-viewer
./build-viewer/makebands build-viewer/bands.cub
(cd build-mapcube && QT_QPA_PLATFORM=offscreen ../build-viewer/viewer \
  --grab "$root/build-viewer/viewer.png" "$root/build-viewer/bands.cub+1,2,3" mars.cub)

# A small mosaic program: the mosaic main window with its tools, on Qt's offscreen platform,
# showing four overlapping map cubes made from the bundle adjustment example's images (their
# footprints in the file list, the scene and the world view) and that example's adjusted
# network with its movement arrows; a picture of the window goes to build-mosaic/mosaic.png.
# Both programs use the bundle adjustment example's data area, which holds the kernels the
# images' times and the network's target need (ORVA3DATA names it).
cmake -S examples/mosaic -B build-mosaic -G Ninja -DCMAKE_PREFIX_PATH="$root/install"
cmake --build build-mosaic
(cd build-mosaic && ORVA3DATA="$root/build-bundleadjust/bundleadjust-data" \
  ./makemaps ../build-bundleadjust/strip1.cub ../build-bundleadjust/strip2.cub \
  ../build-bundleadjust/strip3.cub ../build-bundleadjust/strip4.cub)
(cd build-mosaic && ORVA3DATA="$root/build-bundleadjust/bundleadjust-data" QT_QPA_PLATFORM=offscreen \
  ./mosaic --network ../build-bundleadjust/adjusted-sparse.net --grab "$root/build-mosaic/mosaic.png" \
  map1.cub map2.cub map3.cub map4.cub)
