# Its arrays are watched as they are freed.
include(${PROJECT_SOURCE_DIR}/tests/support/arrayblockwatch.cmake)
