target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/data/coredata/coredata.qrc)
