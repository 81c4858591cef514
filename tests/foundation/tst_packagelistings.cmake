target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/foundation/data/coredata/coredata.qrc)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
