# The lookup walks an offscreen list view.
target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Gui)
