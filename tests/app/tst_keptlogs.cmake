include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
