include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/app/appsources.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
target_link_libraries(${target} PRIVATE tavlo_pagefixture)
# The sample's repository, and where the pictures go.
add_dependencies(${target} sample)
target_compile_definitions(${target} PRIVATE
    TAVLO_SAMPLE_REPOSITORY="${PROJECT_BINARY_DIR}/sample/repository"
    TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
