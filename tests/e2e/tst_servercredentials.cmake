include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
# Each case runs the executable once or twice against nginx.
set_tests_properties(${target} PROPERTIES TIMEOUT 240)
