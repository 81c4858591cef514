include(${PROJECT_SOURCE_DIR}/tests/core/calculatorfixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/components)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/components/aliasfixture.h)
