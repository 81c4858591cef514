include(${CMAKE_CURRENT_LIST_DIR}/entrytest.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/appsources.cmake)
target_compile_definitions(${target} PRIVATE TAVLO_RCC="$<TARGET_FILE:Qt6::rcc>")
