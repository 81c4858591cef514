include(${PROJECT_SOURCE_DIR}/tests/support/processhelper.cmake)
