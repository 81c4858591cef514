# The core reads its configuration from the resources at construction; the
# build to patch is extracted from an archive made with libarchive.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/foundation/data/coredata/coredata.qrc)
target_link_libraries(${target} PRIVATE LibArchive::LibArchive)
