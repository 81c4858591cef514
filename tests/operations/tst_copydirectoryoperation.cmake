# A tree in the resources, copied like one on disk.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/data/copydirectory/copydirectory.qrc)
