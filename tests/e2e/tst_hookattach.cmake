include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
set_tests_properties(${target} PROPERTIES TIMEOUT 120)
# The extra wrapper library a runner names as "wexelmarker".
add_library(e2e_hookattach_marker SHARED ${PROJECT_SOURCE_DIR}/tests/hook/wrappers/qt/markerlibrary.cpp)
target_compile_definitions(e2e_hookattach_marker PRIVATE WEXEL_TEST_MARK="runner"
    WEXEL_TEST_INIT_FUNCTION=wexelmarkerWrapper_init)
set_target_properties(e2e_hookattach_marker PROPERTIES OUTPUT_NAME wexelmarkerWrapper)
# The installer under test loads it, and that may be a build without the
# sanitizers (scripts/test-shipped): the library carries no instrumentation,
# which a sanitized installer loads as well.
set_target_properties(e2e_hookattach_marker PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
tavlo_test_compile_options(e2e_hookattach_marker)
add_dependencies(${target} e2e_hookattach_marker)
target_compile_definitions(${target} PRIVATE RUNNER_MARKER_LIBRARY="$<TARGET_FILE:e2e_hookattach_marker>")
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
