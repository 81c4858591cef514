include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
