include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
