include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/components/aliasfixture.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
