include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
