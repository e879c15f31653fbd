# The third-party libraries that the installed headers include and that come without a CMake
# package of their own, as imported targets. The library's build and the installed
# OrvaConfig.cmake both include this file, so a program that links Orva::orva gets the include
# folders, definitions and libraries the headers need, found the same way the library found them.
#
# Expects PkgConfig to be found. Leaves the names of what it could not find in
# ORVA_MISSING_DEPENDENCIES.
set(ORVA_MISSING_DEPENDENCIES "")

# Protocol Buffers (the generated control-network headers), GSL and Xerces-C through pkg-config.
foreach(_orva_pc IN ITEMS "PROTOBUF;protobuf" "GSL;gsl" "XERCES;xerces-c")
  list(GET _orva_pc 0 _orva_prefix)
  list(GET _orva_pc 1 _orva_module)
  pkg_check_modules(${_orva_prefix} QUIET IMPORTED_TARGET ${_orva_module})
  if(NOT ${_orva_prefix}_FOUND)
    list(APPEND ORVA_MISSING_DEPENDENCIES "${_orva_module} (pkg-config)")
  endif()
endforeach()

# Libraries found by a header and a library file: Qwt (plots), CHOLMOD (the sparse bundle
# adjustment), GEOS (polygons; its CMake target adds flags we do not want), TNT and gmm++
# (header-only matrices).
find_library(QWT_LIBRARY NAMES qwt-qt5)
find_path(QWT_INCLUDE_DIR qwt.h PATH_SUFFIXES qwt qwt-qt5)
find_library(CHOLMOD_LIBRARY cholmod)
find_path(SUITESPARSE_INCLUDE_DIR cholmod.h PATH_SUFFIXES suitesparse)
find_library(GEOS_LIBRARY NAMES geos)
find_path(GEOS_INCLUDE_DIR geos/geom/GeometryFactory.h)
find_path(TNT_INCLUDE_DIR tnt/tnt_array2d.h)
find_path(GMM_INCLUDE_DIR gmm/gmm_matrix.h)

# orva_imported_dependency(<target> <library variable or ""> <include variable> [definitions...])
macro(orva_imported_dependency _target _libvar _incvar)
  if(NOT ${_incvar} OR (NOT "${_libvar}" STREQUAL "" AND NOT ${_libvar}))
    list(APPEND ORVA_MISSING_DEPENDENCIES "${_target}")
  elseif(NOT TARGET ${_target})
    if("${_libvar}" STREQUAL "")
      add_library(${_target} INTERFACE IMPORTED)
    else()
      add_library(${_target} UNKNOWN IMPORTED)
      set_target_properties(${_target} PROPERTIES IMPORTED_LOCATION "${${_libvar}}")
    endif()
    set_target_properties(${_target} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${${_incvar}}"
      INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
  endif()
endmacro()
orva_imported_dependency(Orva::Qwt QWT_LIBRARY QWT_INCLUDE_DIR)
orva_imported_dependency(Orva::CHOLMOD CHOLMOD_LIBRARY SUITESPARSE_INCLUDE_DIR)
orva_imported_dependency(Orva::GEOS GEOS_LIBRARY GEOS_INCLUDE_DIR USE_UNSTABLE_GEOS_CPP_API)
orva_imported_dependency(Orva::TNT "" TNT_INCLUDE_DIR)
orva_imported_dependency(Orva::GMM "" GMM_INCLUDE_DIR)
if(TARGET Orva::Qwt)
  # Qwt's headers include Qt's widget headers.
  set_property(TARGET Orva::Qwt PROPERTY INTERFACE_LINK_LIBRARIES Qt5::Widgets)
endif()
