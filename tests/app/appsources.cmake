# The application's graphical front end and wizard classes, compiled into a
# test with the build facts the executable gets.
foreach(name tavlobase customuiloader wizardusageevents telemetryconsent telemetrywidget clickablecheckboxlabel
        tabcontroller aboutapplicationdialog installergui maintenancegui wizardpages
        settingsdialog ui_settingsdialog repositoryitem passworddelegate productfeatures welcomepage
        mirrorselectionwidget)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/${name}.cpp ${PROJECT_SOURCE_DIR}/app/${name}.h)
endforeach()
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/productfeatures.qrc)
set_target_properties(${target} PROPERTIES AUTORCC ON)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(${target} PRIVATE tavlo_framework Qt6::Concurrent Qt6::Widgets LibArchive::LibArchive)
get_target_property(installer_definitions installer COMPILE_DEFINITIONS)
target_compile_definitions(${target} PRIVATE ${installer_definitions})
