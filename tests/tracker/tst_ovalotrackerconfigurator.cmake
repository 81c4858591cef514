include(${CMAKE_CURRENT_SOURCE_DIR}/collectorstandin.cmake)
target_compile_definitions(${target} PRIVATE TAVLO_TEST_PROJECT_VERSION="${PROJECT_VERSION}")
