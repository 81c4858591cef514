include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
include(${PROJECT_SOURCE_DIR}/tests/app/appsources.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
target_link_libraries(${target} PRIVATE tavlo_pagefixture)
# The sample's repository, and where the pictures go.
add_dependencies(${target} sample)
target_compile_definitions(${target} PRIVATE
    TAVLO_SAMPLE_REPOSITORY="${PROJECT_BINARY_DIR}/sample/repository"
    TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
# A screen with room for the component list's columns (the offscreen
# platform's own is 800x600, where they give way: tests/app/tst_maintenancewizard).
set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/data/widescreen.json")
