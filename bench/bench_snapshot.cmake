# The naming scheme is set through the hook test seam.
include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
target_link_libraries(${target} PRIVATE Qt6::Widgets)
