add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
# The idle server's 30 seconds are waited for once, with a margin.
set_tests_properties(${target} PROPERTIES TIMEOUT 150)
