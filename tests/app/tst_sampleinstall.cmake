include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
# Several installations of the sample, each started as a child process. The
# sample installer refuses to run twice at once: one such test at a time.
set_tests_properties(${target} PROPERTIES TIMEOUT 120 RESOURCE_LOCK sample-installer)
target_link_libraries(${target} PRIVATE tavlo_foundation)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
