include(${CMAKE_CURRENT_LIST_DIR}/appsources.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
# The core reads its configuration from the resources at construction.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/foundation/data/coredata/coredata.qrc)
