# The consent and the feeder of the application, the wizard of the GUI tests
# and the collector stand-in.
foreach(name telemetryconsent telemetrywidget clickablecheckboxlabel wizardusageevents)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/${name}.cpp ${PROJECT_SOURCE_DIR}/app/${name}.h)
endforeach()
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/gui/testwizard.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/tests/gui
    ${PROJECT_SOURCE_DIR}/tests/tracker)
target_link_libraries(${target} PRIVATE tavlo_framework tavlo_testshared Qt6::Widgets)
get_target_property(installer_definitions installer COMPILE_DEFINITIONS)
target_compile_definitions(${target} PRIVATE ${installer_definitions})
include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
