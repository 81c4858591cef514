# A resource bundle holding ":/qtovalo.conf", which child processes register
# to show that it is found first.
set(configuration_rcc ${CMAKE_CURRENT_BINARY_DIR}/configuration.rcc)
qt_add_binary_resources(${target}_rcc ${CMAKE_CURRENT_SOURCE_DIR}/data/configuration.qrc
    DESTINATION ${configuration_rcc})
add_dependencies(${target} ${target}_rcc)
target_compile_definitions(${target} PRIVATE TRACKER_CONFIGURATION_RCC="${configuration_rcc}")
