# Builds of one empty program, without the tree's sanitizer and fuzzer
# options (their runtimes are not what is checked): one as it is, one with a
# shared Qt library planted among its needs, and three with library search
# paths: empty entries (RUNPATH), a relative one (the older RPATH), and only
# $ORIGIN and an absolute folder.
foreach(fixture plain qt emptyrunpath relativerpath originrunpath)
    add_executable(tavlo_depsfixture_${fixture} ${CMAKE_CURRENT_SOURCE_DIR}/data/depsfixture.cpp)
    set_target_properties(tavlo_depsfixture_${fixture} PROPERTIES
        COMPILE_OPTIONS "" LINK_OPTIONS "" AUTOMOC OFF)
    add_dependencies(${target} tavlo_depsfixture_${fixture})
endforeach()
target_link_options(tavlo_depsfixture_qt PRIVATE -Wl,--no-as-needed)
target_link_libraries(tavlo_depsfixture_qt PRIVATE Qt6::Core)
target_link_options(tavlo_depsfixture_emptyrunpath PRIVATE -Wl,--enable-new-dtags,-rpath,/opt/tavlo/lib::)
target_link_options(tavlo_depsfixture_relativerpath PRIVATE -Wl,--disable-new-dtags,-rpath,/opt/tavlo/lib:lib)
set_target_properties(tavlo_depsfixture_originrunpath PROPERTIES BUILD_RPATH "$ORIGIN/../lib;/opt/tavlo/lib")
target_compile_definitions(${target} PRIVATE
    TAVLO_PLAIN_FIXTURE="$<TARGET_FILE:tavlo_depsfixture_plain>"
    TAVLO_QT_FIXTURE="$<TARGET_FILE:tavlo_depsfixture_qt>"
    TAVLO_EMPTY_RUNPATH_FIXTURE="$<TARGET_FILE:tavlo_depsfixture_emptyrunpath>"
    TAVLO_RELATIVE_RPATH_FIXTURE="$<TARGET_FILE:tavlo_depsfixture_relativerpath>"
    TAVLO_ORIGIN_RUNPATH_FIXTURE="$<TARGET_FILE:tavlo_depsfixture_originrunpath>")
