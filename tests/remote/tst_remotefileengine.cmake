add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
# Every file of every case is a connection of its own to a real server.
set_tests_properties(${target} PROPERTIES TIMEOUT 180)
