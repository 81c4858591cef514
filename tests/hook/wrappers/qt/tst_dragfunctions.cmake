# The fake GUI objects are the extension tests' own.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/hook/uiabstraction)
include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
