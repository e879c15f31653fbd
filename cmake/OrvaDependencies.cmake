# Third-party libraries the library links, as Debian 12 ships them.
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Network Sql Concurrent Xml PrintSupport Svg OpenGL)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GSL REQUIRED IMPORTED_TARGET gsl)
pkg_check_modules(XERCES REQUIRED IMPORTED_TARGET xerces-c)
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)
find_package(Boost REQUIRED)

# GEOS: the C++ headers and libgeos.so directly (its CMake target adds flags we do not want).
find_path(GEOS_INCLUDE_DIR geos/geom/GeometryFactory.h REQUIRED)
find_library(GEOS_LIBRARY NAMES geos REQUIRED)
find_path(SUITESPARSE_INCLUDE_DIR cholmod.h PATH_SUFFIXES suitesparse REQUIRED)
find_library(CHOLMOD_LIBRARY cholmod REQUIRED)
find_path(SUPERLU_INCLUDE_DIR slu_ddefs.h PATH_SUFFIXES superlu REQUIRED)
find_library(SUPERLU_LIBRARY superlu REQUIRED)
find_path(OPENJPEG_INCLUDE_DIR openjpeg.h PATH_SUFFIXES openjpeg-2.5 REQUIRED)
find_library(OPENJPEG_LIBRARY openjp2 REQUIRED)
find_library(QWT_LIBRARY NAMES qwt-qt5 REQUIRED)
find_path(QWT_INCLUDE_DIR qwt.h PATH_SUFFIXES qwt qwt-qt5 REQUIRED)

function(orva_link_dependencies target)
  target_link_libraries(${target}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Sql Qt5::Concurrent Qt5::Xml
    PRIVATE PkgConfig::GSL PkgConfig::XERCES Qt5::PrintSupport Qt5::Svg Qt5::OpenGL
      ${GEOS_LIBRARY} ${CHOLMOD_LIBRARY} ${SUPERLU_LIBRARY} ${OPENJPEG_LIBRARY} ${QWT_LIBRARY}
      X11::X11 Threads::Threads ${CMAKE_DL_LIBS})
  target_include_directories(${target} SYSTEM PRIVATE
    ${GEOS_INCLUDE_DIR} ${SUITESPARSE_INCLUDE_DIR} ${SUPERLU_INCLUDE_DIR}
    ${OPENJPEG_INCLUDE_DIR} ${QWT_INCLUDE_DIR} ${Boost_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE USE_UNSTABLE_GEOS_CPP_API)
endfunction()
