# The consent classes of the application, with the executable's build facts.
foreach(name telemetryconsent telemetrywidget clickablecheckboxlabel)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/${name}.cpp ${PROJECT_SOURCE_DIR}/app/${name}.h)
endforeach()
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(${target} PRIVATE tavlo_framework Qt6::Widgets)
get_target_property(installer_definitions installer COMPILE_DEFINITIONS)
target_compile_definitions(${target} PRIVATE ${installer_definitions})
include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
# The elevated-rights server is the built installer in its server mode.
add_dependencies(${target} installer)
target_compile_definitions(${target} PRIVATE TAVLO_INSTALLER="$<TARGET_FILE:installer>")
