include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
include(${PROJECT_SOURCE_DIR}/tests/shared/shared.cmake)
# The core reads its configuration from the resources at construction.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/foundation/data/coredata/coredata.qrc)
# The batch cases unpack many archives; they run as an entry of their own so
# that neither entry nears a minute on a small machine.
tavlo_add_long_wait_test(${target} archives descriptionsGoInBatches metaArchiveBatchesOverlap)
