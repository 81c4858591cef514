include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
# Each case runs the executable twice.
set_tests_properties(${target} PROPERTIES TIMEOUT 180)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
