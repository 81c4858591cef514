target_link_libraries(${target} PRIVATE Qt6::Concurrent Qt6::Gui)
