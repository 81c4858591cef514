include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/appsources.cmake)
