include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
target_link_libraries(${target} PRIVATE Qt6::Network)
# One of the tests that start the shipped executable (scripts/test-shipped).
set_property(TEST ${target} APPEND PROPERTY LABELS shipped)
