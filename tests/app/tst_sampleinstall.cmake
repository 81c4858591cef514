include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
# Several installations of the sample, each started as a child process. The
# sample installer refuses to run twice at once: one such test at a time.
set_tests_properties(${target} PROPERTIES TIMEOUT 120 RESOURCE_LOCK sample-installer)
target_link_libraries(${target} PRIVATE tavlo_foundation)
