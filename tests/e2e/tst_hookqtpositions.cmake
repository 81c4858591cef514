include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/hookscriptclient.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/hookscriptclient.h)
# The members the generator's position rule guards.
target_compile_definitions(${target} PRIVATE
    TAVLO_POSITIONS_REPORT="${PROJECT_SOURCE_DIR}/hook/src/wrappers/qt/bindings/generated/positions.txt")
# Its arrays are watched as they are freed.
include(${PROJECT_SOURCE_DIR}/tests/support/arrayblockwatch.cmake)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
