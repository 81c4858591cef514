# The consent classes of the application, with the executable's build facts.
target_link_libraries(${target} PRIVATE installer_frontend)
include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
# The elevated-rights server is the built installer in its server mode.
add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
