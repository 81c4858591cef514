# The programs run in to the built installer in its server mode.
add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
# The core reads its configuration from the resources at construction.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/foundation/data/coredata/coredata.qrc)
