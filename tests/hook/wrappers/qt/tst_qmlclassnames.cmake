# The QML engine makes the objects the QML test looks at; the private X
# server is the shared fixture's.
target_link_libraries(${target} PRIVATE Qt6::Qml)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared/xvfbfixture.cpp)
