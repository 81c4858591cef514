# Offline installers come from the test-support builder; the repository that
# results is read back with the metadata job.
include(${PROJECT_SOURCE_DIR}/tests/support/tavlo_testsupport.cmake)
# The elevated case: a root server of the built installer and a client run
# as nobody.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/remote)
add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
