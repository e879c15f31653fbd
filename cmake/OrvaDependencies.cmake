# Third-party libraries the library links, as Debian 12 ships them.
# Qt modules the installed headers include; OrvaConfig.cmake.in finds the same list.
set(ORVA_PUBLIC_QT_MODULES Core Gui Widgets Network Sql Concurrent Xml PrintSupport)
find_package(Qt5 5.15 REQUIRED COMPONENTS ${ORVA_PUBLIC_QT_MODULES} Svg OpenGL)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)
find_package(Boost REQUIRED)

# What the installed headers include, shared with the installed package.
include(${CMAKE_CURRENT_LIST_DIR}/OrvaPackageDependencies.cmake)
if(ORVA_MISSING_DEPENDENCIES)
  message(FATAL_ERROR "Missing libraries: ${ORVA_MISSING_DEPENDENCIES} (scripts/install-deps.sh installs them)")
endif()

# Used by the library's sources only.
find_path(SUPERLU_INCLUDE_DIR slu_ddefs.h PATH_SUFFIXES superlu REQUIRED)
find_library(SUPERLU_LIBRARY superlu REQUIRED)
find_path(OPENJPEG_INCLUDE_DIR openjpeg.h PATH_SUFFIXES openjpeg-2.5 REQUIRED)
find_library(OPENJPEG_LIBRARY openjp2 REQUIRED)

# Everything an installed header includes is public: a program that includes the header and
# links the library gets the include folders, definitions and libraries along.
function(orva_link_dependencies target)
  list(TRANSFORM ORVA_PUBLIC_QT_MODULES PREPEND Qt5:: OUTPUT_VARIABLE _qt)
  target_link_libraries(${target}
    PUBLIC ${_qt} PkgConfig::PROTOBUF PkgConfig::GSL PkgConfig::XERCES Boost::headers
      Orva::Qwt Orva::CHOLMOD Orva::GEOS Orva::TNT Orva::GMM
    PRIVATE Qt5::Svg Qt5::OpenGL ${SUPERLU_LIBRARY} ${OPENJPEG_LIBRARY}
      X11::X11 Threads::Threads ${CMAKE_DL_LIBS})
  target_include_directories(${target} SYSTEM PRIVATE ${SUPERLU_INCLUDE_DIR} ${OPENJPEG_INCLUDE_DIR})
endfunction()
