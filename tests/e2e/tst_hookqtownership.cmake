include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/hookscriptclient.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/hookscriptclient.h)
# The members the generator's ownership rules match, one a line.
target_compile_definitions(${target} PRIVATE
    TAVLO_QT_OWNERSHIP_TABLE="${PROJECT_SOURCE_DIR}/hook/src/wrappers/qt/bindings/generated/ownership.txt")
set_tests_properties(${target} PROPERTIES TIMEOUT 60)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
