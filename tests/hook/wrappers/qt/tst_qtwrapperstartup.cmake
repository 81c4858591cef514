include(${PROJECT_SOURCE_DIR}/tests/support/runnerstandin.cmake)
# Extra wrapper libraries: one the process's environment names by its path,
# one a runner names as "wexelmarker", found beside the test as
# libwexelmarkerWrapper.so with its wexelmarkerWrapper_init.
add_library(hook_wrappers_qt_startup_marker SHARED ${CMAKE_CURRENT_SOURCE_DIR}/markerlibrary.cpp)
target_compile_definitions(hook_wrappers_qt_startup_marker PRIVATE WEXEL_TEST_MARK="process")
add_library(hook_wrappers_qt_runner_marker SHARED ${CMAKE_CURRENT_SOURCE_DIR}/markerlibrary.cpp)
target_compile_definitions(hook_wrappers_qt_runner_marker PRIVATE WEXEL_TEST_MARK="runner"
    WEXEL_TEST_INIT_FUNCTION=wexelmarkerWrapper_init)
set_target_properties(hook_wrappers_qt_runner_marker PROPERTIES OUTPUT_NAME wexelmarkerWrapper
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
foreach(library hook_wrappers_qt_startup_marker hook_wrappers_qt_runner_marker)
    tavlo_test_compile_options(${library})
    add_dependencies(${target} ${library})
endforeach()
target_compile_definitions(${target} PRIVATE
    STARTUP_MARKER_LIBRARY="$<TARGET_FILE:hook_wrappers_qt_startup_marker>")
