include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
set_tests_properties(${target} PROPERTIES TIMEOUT 120)
# The runners' wrapper library is the attach test's (tst_hookattach.cmake).
add_dependencies(${target} e2e_hookattach_marker)
target_compile_definitions(${target} PRIVATE RUNNER_MARKER_LIBRARY="$<TARGET_FILE:e2e_hookattach_marker>")
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
