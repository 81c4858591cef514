include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
