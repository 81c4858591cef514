include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_link_libraries(${target} PRIVATE tavlo_testsupport Qt6::Gui)
target_compile_definitions(${target} PRIVATE TAVLO_RCC="$<TARGET_FILE:Qt6::rcc>"
    TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
set_tests_properties(${target} PROPERTIES TIMEOUT 120)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
