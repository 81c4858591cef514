include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
target_link_libraries(${target} PRIVATE tavlo_updater)
