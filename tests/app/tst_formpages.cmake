include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
set_tests_properties(${target} PROPERTIES TIMEOUT 120)
