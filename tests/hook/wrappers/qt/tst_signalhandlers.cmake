include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
# An id-based translation with plural forms, compiled by lrelease at build time.
find_program(TAVLO_LRELEASE lrelease HINTS /usr/lib/qt6/bin REQUIRED)
set(plural_qm ${CMAKE_CURRENT_BINARY_DIR}/plural_de.qm)
add_custom_command(OUTPUT ${plural_qm}
    COMMAND ${TAVLO_LRELEASE} -silent -idbased ${CMAKE_CURRENT_SOURCE_DIR}/plural_de.ts -qm ${plural_qm}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/plural_de.ts)
target_sources(${target} PRIVATE ${plural_qm})
target_compile_definitions(${target} PRIVATE PLURAL_QM="${plural_qm}")
