# A core reads its configuration from the resources at construction.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/foundation/data/coredata/coredata.qrc)
# The undo with the server's rights uses the built installer.
add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
# The cases with a core, as the framework itself is built.
target_compile_definitions(${target} PRIVATE TAVLO_OPERATIONS_USE_CORE)
