include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
# Each case runs the executable and its maintenance tool a few times.
set_tests_properties(${target} PROPERTIES TIMEOUT 240)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
