include(${PROJECT_SOURCE_DIR}/tests/core/calculatorfixture.cmake)
