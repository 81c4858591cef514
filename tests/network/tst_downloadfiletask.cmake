include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
