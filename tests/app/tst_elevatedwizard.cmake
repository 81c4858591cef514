include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
# Where the pictures of the finished pages go; QImage reads them.
target_compile_definitions(${target} PRIVATE TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
target_link_libraries(${target} PRIVATE Qt6::Gui)
# The sample installer refuses to run twice at once; the authorization
# daemons and two whole wizard runs take a while.
set_tests_properties(${target} PROPERTIES TIMEOUT 240 RESOURCE_LOCK sample-installer)
