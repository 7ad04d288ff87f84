# Helpers shared by every subsystem's CMakeLists.txt.
#
# A subsystem library is every .cpp directly in its folder (main.cpp excepted), so
# adding a file never means touching a list.

function(lp_add_library target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB _hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(_srcs)
    add_library(${target} STATIC ${_srcs} ${_hdrs})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# One test program per tests/<area>/test_*.cpp, linked to the given libraries.
# Tests run headless (offscreen Qt), with the built Lobpress.app as the bundle
# under test and their settings folders in the test's own temporary folder.
function(lp_add_tests)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;RESOURCE_LOCK" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp")
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    add_executable(${_name} ${_src})
    target_link_libraries(${_name} PRIVATE ${ARG_LIBS} lp_testsupport GTest::gtest GTest::gmock)
    target_compile_definitions(${_name} PRIVATE
      LOBPRESS_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      LOBPRESS_BINARY_DIR="${CMAKE_BINARY_DIR}"
      LOBPRESS_BUNDLE_DIR="${LOBPRESS_BUNDLE_DIR}"
      LOBPRESS_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    add_dependencies(${_name} lobpress_bundle)
    set(_props LABELS "${ARG_LABEL}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    if(ARG_RESOURCE_LOCK)
      # Tests that need a fixed port (the resource service's 8888) never overlap.
      list(APPEND _props RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    gtest_discover_tests(${_name}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${ARG_LABEL}."
      PROPERTIES ${_props})
  endforeach()
endfunction()
