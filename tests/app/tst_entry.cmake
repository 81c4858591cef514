add_dependencies(${target} installer make-installer)
target_link_libraries(${target} PRIVATE tavlo_updater)
# Installers' resources, compiled by rcc when the test is built.
set(entry_rcc "")
foreach(config plain nocli)
    set(rcc_file ${CMAKE_CURRENT_BINARY_DIR}/entry-${config}.rcc)
    add_custom_command(OUTPUT ${rcc_file}
        COMMAND Qt6::rcc --binary ${CMAKE_CURRENT_SOURCE_DIR}/data/${config}.qrc -o ${rcc_file}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/${config}.qrc ${CMAKE_CURRENT_SOURCE_DIR}/data/${config}/config.xml)
    list(APPEND entry_rcc ${rcc_file})
endforeach()
add_custom_target(${target}_rcc DEPENDS ${entry_rcc})
add_dependencies(${target} ${target}_rcc)
target_compile_definitions(${target} PRIVATE
    TAVLO_INSTALLER="$<TARGET_FILE:installer>"
    TAVLO_MAKE_INSTALLER="$<TARGET_FILE:make-installer>"
    TAVLO_ENTRY_RCC_DIR="${CMAKE_CURRENT_BINARY_DIR}")
