include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
