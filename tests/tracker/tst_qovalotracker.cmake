include(${CMAKE_CURRENT_SOURCE_DIR}/collectorstandin.cmake)
target_link_libraries(${target} PRIVATE Qt6::Widgets)
