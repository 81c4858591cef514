include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_link_libraries(${target} PRIVATE Qt6::Gui)
# Where the pictures of the page go; QImage reads them.
target_compile_definitions(${target} PRIVATE TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
set_tests_properties(${target} PROPERTIES TIMEOUT 60)
# As the other wizard runs of the sample installer: one at a time.
set_property(TEST ${target} APPEND PROPERTY RESOURCE_LOCK sample-installer)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
