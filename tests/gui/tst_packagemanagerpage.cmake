include(${PROJECT_SOURCE_DIR}/tests/components/componentfixture.cmake)
target_link_libraries(${target} PRIVATE tavlo_testwizard)
# Keyboard focus needs an active window, so this program runs on its own X
# server: the emulator prefix puts xvfb-run in front of the test's command.
set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "xvfb-run;-a")
set_tests_properties(${target} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
