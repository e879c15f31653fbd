#!/usr/bin/env bash
# The installed package as a user builds against it: the build installed into a temporary
# prefix, then small projects configured against it with only find_package(Orva) and
# Orva::orva (or pkg-config's orva.pc) and built.
#
#   installed-package.sh install  BUILD_DIR WORK_DIR   install the build into WORK_DIR/prefix, given
#                                                      as a relative prefix; orva.pc names it whole,
#                                                      and a staged (DESTDIR) install its own prefix
#   installed-package.sh prefixes BUILD_DIR            installs that write nothing into the build
#                                                      tree: from a read-only build tree, and to two
#                                                      prefixes at once, each orva.pc naming its own
#   installed-package.sh headers  WORK_DIR             every installed header alone, first in its file
#   installed-package.sh examples SOURCE_DIR WORK_DIR  every program of examples/
#   installed-package.sh pkgconfig SOURCE_DIR WORK_DIR every header together and the viewer example
#                                                      built with orva.pc's flags alone, found
#                                                      through a relative PKG_CONFIG_PATH, and the
#                                                      viewer run from another folder without a
#                                                      library path
#   installed-package.sh dataarea WORK_DIR             a program built with orva.pc's flags finds
#                                                      the data area ORVA3DATA names, and says
#                                                      clearly when it is not set
#   installed-package.sh plugins  WORK_DIR             every installed plug-in table names routines its
#                                                      libraries export, every factory routine of the
#                                                      library is in a table, and a program built with
#                                                      orva.pc's flags, run from another folder, creates
#                                                      and runs the default matcher of the installation
#   installed-package.sh cleanup  WORK_DIR             remove WORK_DIR
#
# A failure names what failed (the header, the example) and its first error.
set -euo pipefail

jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

# A project of its own, configured with the installation's prefix only; ccache when present,
# with paths relative to the work folder so that later runs hit the cache.
configure() {   # configure SOURCE BINARY LOG
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$work"
  fi
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "${launcher[@]}" >"$3" 2>&1
}

# Whether the install manifest (the build's install_manifest.txt, or the file given) lists the
# installed file given, by its name or as the same file; the manifest of a staged install
# names the files without the DESTDIR folder.
manifest_lists() {   # manifest_lists FILE [MANIFEST]
  local listed
  while IFS= read -r listed || [ -n "$listed" ]; do
    [ "$listed" = "$1" ] || [ "$listed" -ef "$1" ] && return 0
  done <"${2:-$build/install_manifest.txt}"
  echo "The install manifest ${2:-$build/install_manifest.txt} does not list $1"
  return 1
}

# The prefix an installed orva.pc names.
pc_prefix() {   # pc_prefix PREFIX_DIR
  sed -n 's/^prefix=//p' "$1/lib/pkgconfig/orva.pc"
}

# The first error of each failed compilation in a Ninja log, as "<name>: <error>", where the
# name is the failed object's source file with its ".cpp" replaced by the given suffix; for an
# error in a template, also the line that instantiated it.
first_errors() {   # first_errors LOG SUFFIX
  awk -v suffix="$2" '
    function flush() {
      if (error != "") {
        print name ": " error
        if (where != "") print "    " where
      }
      error = ""; where = ""; pending = 0
    }
    /^FAILED: / { flush(); name = $2; sub(/.*\//, "", name); sub(/\.cpp\.o$/, suffix, name);
                  pending = 1; next }
    pending && where == "" && /required from here/ { where = $0 }
    pending && error == "" && /error|undefined reference/ { error = $0 }
    /^ninja: build stopped/ { flush() }
    END { flush() }' "$1"
}

cmd=$1
shift
case "$cmd" in
  install)
    build=$1 work=$2
    rm -rf "$work"
    mkdir -p "$work"
    # The prefix as a user may type it, relative to the folder the install runs in.
    if ! (cd "$work" && cmake --install "$build" --prefix prefix) >"$work/install.log" 2>&1; then
      cat "$work/install.log"
      exit 1
    fi
    ls "$work/prefix/lib/cmake/Orva/OrvaConfig.cmake" "$work/prefix/lib/pkgconfig/orva.pc" >/dev/null
    # orva.pc names the installation's absolute prefix (spaces escaped as pkg-config reads them).
    expected=$(cd "$work" && pwd -P)/prefix
    expected=${expected// /\\ }
    named=$(pc_prefix "$work/prefix")
    if [ "$named" != "$expected" ]; then
      echo "orva.pc names the prefix [$named], not the installation's [$expected]"
      exit 1
    fi
    manifest_lists "$work/prefix/lib/pkgconfig/orva.pc"
    # A staged install names the prefix it is staged for, not the staging folder.
    if ! DESTDIR="$work/staged" cmake --install "$build" --prefix /opt/orva >"$work/staged.log" 2>&1; then
      cat "$work/staged.log"
      exit 1
    fi
    named=$(pc_prefix "$work/staged/opt/orva")
    manifest_lists /opt/orva/lib/pkgconfig/orva.pc
    rm -rf "$work/staged"
    if [ "$named" != /opt/orva ]; then
      echo "orva.pc of an install staged in DESTDIR=$work/staged for /opt/orva names the prefix [$named]"
      exit 1
    fi
    ;;

  prefixes)
    build=$1
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/orva-prefixes.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
    # A build tree nobody may write, in a mount namespace of its own where it is mounted
    # read-only; only CMake's own install manifest is let through, to a file elsewhere.
    if unshare -rm true 2>/dev/null; then
      : >"$tmp/manifest.txt"
      [ -e "$build/install_manifest.txt" ] || { echo "no install manifest in $build"; exit 1; }
      if ! unshare -rm sh -c 'mount --bind -o ro "$1" "$1" &&
            mount --bind "$2/manifest.txt" "$1/install_manifest.txt" &&
            cmake --install "$1" --prefix "$2/readonly"' sh "$build" "$tmp" \
            >"$tmp/readonly.log" 2>&1; then
        echo "The install from a read-only build tree failed:"
        tail -n 20 "$tmp/readonly.log"
        exit 1
      fi
      named=$(pc_prefix "$tmp/readonly")
      if [ "$named" != "$tmp/readonly" ]; then
        echo "orva.pc installed from a read-only build tree names the prefix [$named]"
        exit 1
      fi
      manifest_lists "$tmp/readonly/lib/pkgconfig/orva.pc" "$tmp/manifest.txt"
      echo "a read-only build tree installs"
    else
      echo "no mount namespace here (unshare -rm): the install from a read-only build tree cannot be tried"
      exit 1
    fi
    # Two installs of the build at once, to prefixes of their own.
    pids=()
    for p in one two; do
      cmake --install "$build" --prefix "$tmp/$p" >"$tmp/$p.log" 2>&1 &
      pids+=($!)
    done
    n=0
    for p in one two; do
      if ! wait "${pids[$n]}"; then
        echo "The install to $tmp/$p, run beside another, failed:"
        tail -n 20 "$tmp/$p.log"
        exit 1
      fi
      n=$((n + 1))
    done
    for p in one two; do
      named=$(pc_prefix "$tmp/$p")
      if [ "$named" != "$tmp/$p" ]; then
        echo "orva.pc of the install to $tmp/$p, run beside another, names the prefix [$named]"
        exit 1
      fi
    done
    echo "two installs at once each name their own prefix"
    ;;

  headers)
    work=$1
    proj="$work/headers"
    rm -rf "$proj"
    mkdir -p "$proj/src"
    count=0
    for h in "$work"/prefix/inc/*.h; do
      n=$(basename "$h" .h)
      printf '#include "%s.h"\n' "$n" >"$proj/src/$n.cpp"
      count=$((count + 1))
    done
    if [ "$count" -eq 0 ]; then echo "no headers installed in $work/prefix/inc"; exit 1; fi
    cat >"$proj/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(orvaheaders LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(Orva REQUIRED)
file(GLOB sources ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_library(headers OBJECT ${sources})
target_link_libraries(headers PRIVATE Orva::orva)
EOF
    if ! configure "$proj" "$proj/build" "$proj/configure.log"; then
      echo "find_package(Orva) failed:"
      cat "$proj/configure.log"
      exit 1
    fi
    if ! cmake --build "$proj/build" -j "$jobs" -- -k 0 >"$proj/build.log" 2>&1; then
      failed=$(first_errors "$proj/build.log" .h)
      if [ -z "$failed" ]; then tail -n 50 "$proj/build.log"; exit 1; fi
      echo "Installed headers that do not compile alone, first in their file:"
      echo "$failed"
      exit 1
    fi
    echo "$count installed headers compile alone"
    ;;

  examples)
    src=$1 work=$2
    status=0
    for dir in "$src"/examples/*/; do
      name=$(basename "$dir")
      bin="$work/examples/$name"
      rm -rf "$bin"
      mkdir -p "$bin"
      if ! configure "$dir" "$bin" "$bin/configure.log"; then
        echo "example $name: find_package(Orva) failed:"
        cat "$bin/configure.log"
        status=1
        continue
      fi
      if ! cmake --build "$bin" -j "$jobs" >"$bin/build.log" 2>&1; then
        echo "example $name does not build:"
        errors=$(first_errors "$bin/build.log" .cpp)
        if [ -n "$errors" ]; then echo "$errors"; else tail -n 30 "$bin/build.log"; fi
        status=1
        continue
      fi
      echo "example $name builds"
    done
    exit $status
    ;;

  pkgconfig)
    src=$1 work=$2
    dir="$work/pkgconfig"
    rm -rf "$dir"
    mkdir -p "$dir"
    # orva.pc found as a user names its folder: relative to the folder pkg-config and the
    # compiler run in (the work folder); the program then runs from another folder.
    cd "$work"
    export PKG_CONFIG_PATH=prefix/lib/pkgconfig
    if ! cflags=$(pkg-config --cflags orva 2>&1) || ! libs=$(pkg-config --libs orva 2>&1); then
      echo "pkg-config cannot use orva.pc: $cflags $libs"
      exit 1
    fi
    # Every header at once, then a program of the library's widgets, compiled and linked with
    # nothing but orva.pc's flags.
    for h in "$work"/prefix/inc/*.h; do printf '#include "%s"\n' "$(basename "$h")"; done \
      >"$dir/allheaders.cpp"
    # shellcheck disable=SC2086
    if ! c++ -std=c++17 $cflags -fsyntax-only "$dir/allheaders.cpp" >"$dir/allheaders.log" 2>&1; then
      echo "The installed headers together do not compile with orva.pc's flags ($cflags):"
      grep -m 5 error "$dir/allheaders.log" || tail -n 20 "$dir/allheaders.log"
      exit 1
    fi
    # shellcheck disable=SC2086
    if ! c++ -std=c++17 ${ORVA_PROGRAM_FLAGS:-} $cflags "$src/examples/viewer/viewer.cpp" -o "$dir/viewer" $libs \
        >"$dir/viewer.log" 2>&1; then
      echo "The viewer example does not build with orva.pc's flags ($cflags $libs):"
      grep -m 5 "error\|undefined" "$dir/viewer.log" || tail -n 20 "$dir/viewer.log"
      exit 1
    fi
    # The program starts as built, from another folder: orva.pc's run path finds the library
    # (no library path set), and it opens its window on the offscreen platform with the
    # installation's data area.
    if ! (cd "$dir" && env -u LD_LIBRARY_PATH ZEZUZODU="$work/prefix" ORVA3DATA="$work/prefix/data" \
          QT_QPA_PLATFORM=offscreen ./viewer --grab "$dir/viewer.png" >"$dir/run.log" 2>&1) ||
        [ ! -s "$dir/viewer.png" ]; then
      echo "The viewer built with orva.pc's flags ($cflags $libs) does not run from $dir:"
      tail -n 20 "$dir/run.log"
      exit 1
    fi
    # The linker searches the system's own folders anyway.
    if grep -E -- '-L/usr/lib( |$)' "$work/prefix/lib/pkgconfig/orva.pc"; then
      echo "orva.pc names the system folder /usr/lib"
      exit 1
    fi
    echo "orva.pc: $cflags $libs"
    ;;

  dataarea)
    work=$1
    dir="$work/dataarea"
    rm -rf "$dir"
    mkdir -p "$dir"
    export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
    cflags=$(pkg-config --cflags orva)
    libs=$(pkg-config --libs orva)
    # A program that reads a map template from the data area.
    cat >"$dir/probe.cpp" <<'EOF2'
#include <iostream>
#include "Filename.h"
#include "iException.h"
#include "Pvl.h"
int main() {
  try {
    Orva::Pvl map("$base/templates/maps/equirectangular.map");
    std::cout << Orva::Filename("$base").Expanded() << std::endl;
  }
  catch (Orva::iException &e) {
    return e.Report(false);
  }
  return 0;
}
EOF2
    # shellcheck disable=SC2086
    if ! c++ -std=c++17 ${ORVA_PROGRAM_FLAGS:-} $cflags "$dir/probe.cpp" -o "$dir/probe" $libs >"$dir/build.log" 2>&1; then
      echo "The data-area probe does not build with orva.pc's flags:"
      grep -m 5 "error\|undefined" "$dir/build.log" || tail -n 20 "$dir/build.log"
      exit 1
    fi
    # A data area of the user's own, elsewhere: its base is the one the program reads.
    mkdir -p "$dir/mydata"
    cp -r "$work/prefix/data/base" "$dir/mydata/base"
    if ! found=$(env ZEZUZODU="$work/prefix" ORVA3DATA="$dir/mydata" "$dir/probe" 2>&1) ||
        [ "$found" != "$dir/mydata/base" ]; then
      echo "With ORVA3DATA=$dir/mydata the program reads the data area [$found]"
      exit 1
    fi
    # Without ORVA3DATA the program fails and says which variable is missing.
    if env -u ORVA3DATA ZEZUZODU="$work/prefix" "$dir/probe" >"$dir/unset.log" 2>&1; then
      echo "Without ORVA3DATA the program found a data area:"
      cat "$dir/unset.log"
      exit 1
    fi
    if ! grep -q "needs the variable \[ORVA3DATA\]" "$dir/unset.log"; then
      echo "Without ORVA3DATA the error does not name the variable:"
      cat "$dir/unset.log"
      exit 1
    fi
    echo "the data area follows ORVA3DATA; without it: $(tail -n 1 "$dir/unset.log")"
    ;;

  plugins)
    work=$1
    dir="$work/plugins"
    rm -rf "$dir"
    mkdir -p "$dir/elsewhere"
    lib="$work/prefix/lib"
    # Each group of each installed table: its library is installed beside the table and
    # exports the routine.
    listed=""
    for table in "$lib"/*.plugin; do
      [ -e "$table" ] || continue
      while read -r group library routine; do
        if [ ! -e "$lib/$library" ]; then
          echo "$(basename "$table") [$group] names the library $library, which $lib does not hold"
          exit 1
        fi
        # (Read whole first: grep -q ending the pipe early would fail it under pipefail.)
        exported=$(nm -D --defined-only "$lib/$library" | awk '{print $NF}')
        if ! grep -qx "$routine" <<<"$exported"; then
          echo "$(basename "$table") [$group]: $library does not export the routine $routine"
          exit 1
        fi
        listed="$listed $routine"
      done < <(awk '/^ *Group *=/ {g=$3} /^ *Library *=/ {l=$3} /^ *Routine *=/ {r=$3}
                    /^ *End_?Group/ {print g, l, r}' "$table")
    done
    # Each factory routine the library exports (PluginPlugin is the loader's own check, no
    # model) is in an installed table, so that the factories find it.
    for routine in $(nm -D --defined-only "$lib/liborva.so" | awk '{print $NF}' | grep 'Plugin$'); do
      [ "$routine" = PluginPlugin ] && continue
      case " $listed " in
        *" $routine "*) ;;
        *) echo "The library exports the factory routine $routine, which no table in $lib lists"
           exit 1 ;;
      esac
    done
    export PKG_CONFIG_PATH="$lib/pkgconfig"
    cflags=$(pkg-config --cflags orva)
    libs=$(pkg-config --libs orva)
    # A program that creates the matcher of the installation's default registration
    # definitions (the control-point editor's and the pair aligner's) and registers a chip
    # against itself with it.
    cat >"$dir/register.cpp" <<'EOF2'
#include <cmath>
#include <iostream>
#include <memory>
#include "AutoReg.h"
#include "AutoRegFactory.h"
#include "Chip.h"
#include "iException.h"
#include "Pvl.h"
int main() {
  try {
    for (const char *definition : {"$base/templates/autoreg/tiedeskReg.def",
                                   "$base/templates/autoreg/alignpair.adaptgruen.p1515s3030.def"}) {
      Orva::Pvl pvl(definition);
      std::unique_ptr<Orva::AutoReg> matcher(Orva::AutoRegFactory::Create(pvl));
      Orva::Chip *pattern = matcher->PatternChip();
      Orva::Chip *search = matcher->SearchChip();
      // One smooth blob, the pattern cut from the search chip's middle.
      auto value = [](double s, double l) {
        return 100.0 + 50.0 * std::exp(-0.02 * (s * s + 0.5 * l * l + 0.3 * s * l));
      };
      int ps = pattern->Samples(), pl = pattern->Lines();
      int ss = search->Samples(), sl = search->Lines();
      for (int l = 1; l <= sl; l++) {
        for (int s = 1; s <= ss; s++) search->SetValue(s, l, value(s - (ss + 1) / 2.0, l - (sl + 1) / 2.0));
      }
      for (int l = 1; l <= pl; l++) {
        for (int s = 1; s <= ps; s++) pattern->SetValue(s, l, value(s - (ps + 1) / 2.0, l - (pl + 1) / 2.0));
      }
      Orva::AutoReg::RegistrationOutcome outcome = matcher->Register();
      std::cout << definition << ": " << matcher->AlgorithmName() << " " << (int) outcome << std::endl;
      if (outcome != Orva::AutoReg::SuccessPixel && outcome != Orva::AutoReg::SuccessSubPixel) {
        std::cerr << "The registration of a chip against itself failed" << std::endl;
        return 3;
      }
    }
  }
  catch (Orva::iException &e) {
    return e.Report(false);
  }
  return 0;
}
EOF2
    # shellcheck disable=SC2086
    if ! c++ -std=c++17 ${ORVA_PROGRAM_FLAGS:-} $cflags "$dir/register.cpp" -o "$dir/register" $libs >"$dir/build.log" 2>&1; then
      echo "The registration probe does not build with orva.pc's flags:"
      grep -m 5 "error\|undefined" "$dir/build.log" || tail -n 20 "$dir/build.log"
      exit 1
    fi
    # From a folder of its own without tables, so that the installed table is the one read.
    if ! out=$(cd "$dir/elsewhere" && env ZEZUZODU="$work/prefix" ORVA3DATA="$work/prefix/data" \
               QT_QPA_PLATFORM=offscreen timeout 120 "$dir/register" 2>&1); then
      echo "The installed default matcher cannot be created or run from $dir/elsewhere:"
      echo "$out"
      exit 1
    fi
    echo "$out"
    ;;

  cleanup)
    rm -rf "$1"
    ;;

  *)
    echo "unknown step: $cmd" >&2
    exit 2
    ;;
esac
