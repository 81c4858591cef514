# The runner stand-in is built in, to attach to the program's own children.
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(${target} PRIVATE Qt6::Network Qt6::Test Qt6::Widgets)
