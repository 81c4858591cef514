# QML makes the generated classes whose "type" is their first plain class.
target_link_libraries(${target} PRIVATE Qt6::Qml)
