include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
# The sample installer refuses to run twice at once: one such test at a time.
set_tests_properties(${target} PROPERTIES TIMEOUT 120 RESOURCE_LOCK sample-installer)
# Where the pictures of the pages go; QImage reads them.
target_compile_definitions(${target} PRIVATE TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
target_link_libraries(${target} PRIVATE Qt6::Gui)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
