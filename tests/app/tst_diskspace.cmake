include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
