include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
