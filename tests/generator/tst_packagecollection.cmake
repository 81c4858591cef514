include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
