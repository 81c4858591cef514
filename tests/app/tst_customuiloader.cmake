# The loader and the usage-event receiver it may connect, with the
# executable's build facts.
foreach(name customuiloader wizardusageevents telemetryconsent telemetrywidget clickablecheckboxlabel)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/${name}.cpp ${PROJECT_SOURCE_DIR}/app/${name}.h)
endforeach()
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(${target} PRIVATE tavlo_framework Qt6::Widgets Qt6::UiTools)
get_target_property(installer_definitions installer COMPILE_DEFINITIONS)
target_compile_definitions(${target} PRIVATE ${installer_definitions})
