include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
target_link_libraries(${target} PRIVATE tavlo_testsupport)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
