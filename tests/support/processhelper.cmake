# Included by a test's tst_<name>.cmake to start the child program.
add_dependencies(${target} tavlo_processhelper)
target_compile_definitions(${target} PRIVATE
    TAVLO_PROCESS_HELPER="$<TARGET_FILE:tavlo_processhelper>")
