# The core reads its configuration from the resources at construction.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/data/coreconfig/coreconfig.qrc)
include(${PROJECT_SOURCE_DIR}/tests/support/processhelper.cmake)
