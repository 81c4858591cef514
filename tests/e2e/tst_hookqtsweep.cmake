include(${CMAKE_CURRENT_SOURCE_DIR}/e2e.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/hookscriptclient.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/hookscriptclient.h)
# Where Qt's headers name each public class of a module.
get_target_property(qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
foreach(dir ${qt_core_includes})
    if(dir MATCHES "/QtCore$")
        get_filename_component(qt_headers ${dir} DIRECTORY)
    endif()
endforeach()
target_compile_definitions(${target} PRIVATE TAVLO_QT_HEADERS="${qt_headers}")
