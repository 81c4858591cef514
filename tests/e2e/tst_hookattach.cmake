include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
set_tests_properties(${target} PROPERTIES TIMEOUT 120)
