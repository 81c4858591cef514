include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
target_link_libraries(${target} PRIVATE tavlo_testsupport)
target_compile_definitions(${target} PRIVATE TAVLO_RCC="$<TARGET_FILE:Qt6::rcc>")
