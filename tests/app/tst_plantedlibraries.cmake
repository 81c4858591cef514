include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
# The planted libXcursor.so.1, in a folder of its own, without the tree's
# sanitizer and fuzzer options: the release loads it as it is.
add_library(tavlo_plantedxcursor SHARED ${CMAKE_CURRENT_SOURCE_DIR}/data/plantedlibrary.c)
set_target_properties(tavlo_plantedxcursor PROPERTIES OUTPUT_NAME Xcursor SOVERSION 1
    COMPILE_OPTIONS "" LINK_OPTIONS "" AUTOMOC OFF
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/planted)
add_dependencies(${target} tavlo_plantedxcursor)
target_compile_definitions(${target} PRIVATE TAVLO_PLANTED_XCURSOR="$<TARGET_SONAME_FILE:tavlo_plantedxcursor>"
    TAVLO_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
target_link_libraries(${target} PRIVATE Qt6::Gui)
# The sample installer refuses to run twice at once: one such test at a time.
set_tests_properties(${target} PROPERTIES TIMEOUT 120 RESOURCE_LOCK sample-installer)
include(${PROJECT_SOURCE_DIR}/tests/shared/owntempdir.cmake)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
