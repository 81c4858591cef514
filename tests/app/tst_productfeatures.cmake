include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/appsources.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
