include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
# Each case runs the executable once or twice against nginx.
set_tests_properties(${target} PROPERTIES TIMEOUT 240)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
