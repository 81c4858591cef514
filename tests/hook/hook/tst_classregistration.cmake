include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
