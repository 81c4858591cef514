include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
target_link_libraries(${target} PRIVATE tavlo_testsupport)
# Three installations of the sample and several runs on each.
set_tests_properties(${target} PROPERTIES TIMEOUT 120)
target_link_libraries(${target} PRIVATE tavlo_foundation)
