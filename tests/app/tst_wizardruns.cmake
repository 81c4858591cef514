include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
target_link_libraries(${target} PRIVATE Qt6::Gui Qt6::Network)
set_tests_properties(${target} PROPERTIES TIMEOUT 180)
