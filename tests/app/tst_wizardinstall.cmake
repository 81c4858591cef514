include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
# The sample installer refuses to run twice at once: one such test at a time.
set_tests_properties(${target} PROPERTIES TIMEOUT 180 RESOURCE_LOCK sample-installer)
# Where the pictures of the finished pages go; QImage reads them.
target_compile_definitions(${target} PRIVATE TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
target_link_libraries(${target} PRIVATE Qt6::Gui)
