include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
# Several installations of the sample, each started as a child process.
set_tests_properties(${target} PROPERTIES TIMEOUT 120 RESOURCE_LOCK sample-installer)
target_link_libraries(${target} PRIVATE tavlo_foundation)
