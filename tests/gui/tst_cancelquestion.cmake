include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/app/appsources.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_link_libraries(${target} PRIVATE tavlo_pagefixture)
# The sample's repository, served by the test.
add_dependencies(${target} sample)
target_compile_definitions(${target} PRIVATE
    TAVLO_SAMPLE_REPOSITORY="${PROJECT_BINARY_DIR}/sample/repository")
