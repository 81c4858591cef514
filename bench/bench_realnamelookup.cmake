# The lookup walks offscreen widgets.
target_link_libraries(${target} PRIVATE Qt6::Widgets)
