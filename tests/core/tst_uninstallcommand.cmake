include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
