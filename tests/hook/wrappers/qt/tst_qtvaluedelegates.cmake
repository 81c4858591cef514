include(${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cmake)
# Every value a cast or a call makes is owned by its object: leaks show.
set_tests_properties(${target} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/fuzz/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
