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
# The bad inputs here; each module's value classes as an entry of its own,
# each well under a minute.
get_test_property(${target} ENVIRONMENT sweep_environment)
set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT "TAVLO_TEST_SWEEP_MODULE=")
get_target_property(sweep_command ${target} TAVLO_TEST_COMMAND)
foreach(module QtCore QtGui QtWidgets)
    string(TOLOWER ${module} entry)
    string(REPLACE "Qt" "qt" function ${module})
    add_test(NAME ${target}_${entry} COMMAND ${sweep_command} ${function} COMMAND_EXPAND_LISTS)
    set_tests_properties(${target}_${entry} PROPERTIES TIMEOUT 60
        ENVIRONMENT "${sweep_environment};TAVLO_TEST_SWEEP_MODULE=${module}")
endforeach()
