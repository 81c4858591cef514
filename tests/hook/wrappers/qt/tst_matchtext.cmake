# The translations come from a .ts compiled by lrelease at build time.
find_program(TAVLO_LRELEASE lrelease HINTS /usr/lib/qt6/bin REQUIRED)
set(qm ${CMAKE_CURRENT_BINARY_DIR}/matchtext_de.qm)
add_custom_command(OUTPUT ${qm}
    COMMAND ${TAVLO_LRELEASE} -silent ${CMAKE_CURRENT_SOURCE_DIR}/matchtext_de.ts -qm ${qm}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/matchtext_de.ts)
target_sources(${target} PRIVATE ${qm})
target_compile_definitions(${target} PRIVATE MATCHTEXT_QM="${qm}")
