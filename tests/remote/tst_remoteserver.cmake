add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
# The idle server's 30 seconds are waited for once, in an entry of their own.
tavlo_add_long_wait_test(${target} idle idleServersEnd)
