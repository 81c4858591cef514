# The window container's embedded window is read through Qt's private
# widget headers; QML makes the generated classes; the naming scheme comes
# through the hook test seam.
target_link_libraries(${target} PRIVATE Qt6::WidgetsPrivate Qt6::Qml)
include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
