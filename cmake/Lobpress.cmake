# Helpers shared by every subsystem's CMakeLists.txt.
#
# A subsystem library is every .cpp directly in its folder (main.cpp excepted), so
# adding a file never means touching a list.

# Precompiled headers: the Qt and standard headers most files include, parsed once
# per library instead of once per file. All test programs share one (lp_testsupport's).
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, which shows a file that
# forgot an include.
set(LOBPRESS_PCH_CORE
  <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject> <QString>
  <QStringList> <QVariant> <QVariantMap>
  <algorithm> <functional> <memory> <optional> <vector>)
set(LOBPRESS_PCH_WIDGETS <QAction> <QApplication> <QLabel> <QLayout> <QPushButton> <QWidget>)
# Below this many sources a library's own precompiled header costs more than it saves.
set(LOBPRESS_PCH_MIN_SOURCES 3)
# GCC drops a precompiled header that no longer fits a file's flags without a word;
# say so, so that the build does not go slow unnoticed. Only a warning, even with
# LOBPRESS_WERROR: the file still compiles the same, from the headers themselves.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  add_compile_options(-Winvalid-pch -Wno-error=invalid-pch)
endif()

# lp_add_library(target [LIBS lib...] [PRIVATE lib...])
# LIBS are the libraries its headers need (its users get them too); PRIVATE ones
# only its sources use. Link only what the folder's files include: a headless
# library never reaches Qt6::Widgets (scripts/check-layers.py checks both).
function(lp_add_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;PRIVATE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(_srcs)
    add_library(${target} STATIC ${_srcs} ${_hdrs})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE})
    list(LENGTH _srcs _count)
    if(_count GREATER_EQUAL LOBPRESS_PCH_MIN_SOURCES)
      set(_pch ${LOBPRESS_PCH_CORE})
      if("Qt6::Widgets" IN_LIST ARG_LIBS OR "Qt6::Widgets" IN_LIST ARG_PRIVATE)
        list(APPEND _pch ${LOBPRESS_PCH_WIDGETS})
      endif()
      target_precompile_headers(${target} PRIVATE ${_pch})
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# One test program per tests/<area>/test_*.cpp, linked to the given libraries. A
# program compiles its own file only: the code under test comes from the libraries.
# Its tests are named <area>.<unit>.<suite>.<case> (test_<unit>.cpp), so that
# `ctest -R '^<area>\.<unit>\.'` selects every test of one program whatever its
# suites are called (scripts/test.sh --only builds on that).
# Tests run headless (offscreen Qt), with the built Lobpress.app as the bundle
# under test and their settings folders in the test's own temporary folder.
function(lp_add_tests)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    string(REGEX REPLACE "^test_" "" _unit "${_name}")
    add_executable(${_name} ${_src})
    target_link_libraries(${_name} PRIVATE ${ARG_LIBS} lp_testsupport GTest::gtest GTest::gmock)
    target_precompile_headers(${_name} REUSE_FROM lp_testsupport)
    target_compile_definitions(${_name} PRIVATE
      LOBPRESS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      LOBPRESS_BINARY_DIR="${CMAKE_BINARY_DIR}"
      LOBPRESS_BUNDLE_DIR="${LOBPRESS_BUNDLE_DIR}"
      LOBPRESS_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    add_dependencies(${_name} lobpress_bundle)
    # Every test finds free ports of its own, so any number run side by side.
    gtest_discover_tests(${_name}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${ARG_LABEL}.${_unit}."
      PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
  endforeach()
endfunction()
