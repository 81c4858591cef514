# Qt widgets through the Qt adapter's fixture, the runner through the hook
# test seam.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/hook/wrappers/qt)
include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
