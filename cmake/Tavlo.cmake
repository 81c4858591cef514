# Helpers shared by the subsystem folders.

# tavlo_add_library(<target> [FOLDERS <folders...>] [LIBS <libs...>] [PCH <headers...>])
# Every source in the current folder (or in the given sub-folders) belongs to
# the library, so adding a class means adding its files, not editing a list.
function(tavlo_add_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;LIBS;PCH" ${ARGN})
    set(folders ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_FOLDERS)
        list(TRANSFORM ARG_FOLDERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE folders)
    endif()
    set(sources "")
    set(headers "")
    foreach(folder ${folders})
        file(GLOB folder_sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.qrc)
        file(GLOB folder_headers CONFIGURE_DEPENDS ${folder}/*.h)
        list(APPEND sources ${folder_sources})
        list(APPEND headers ${folder_headers})
    endforeach()
    if(NOT sources)
        # A folder whose first class is still to come: headers only.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${folders})
        target_link_libraries(${name} INTERFACE ${ARG_LIBS})
        return()
    endif()
    list(APPEND sources ${headers})
    add_library(${name} ${TAVLO_LIBRARY_TYPE} ${sources})
    tavlo_autogen_follows_sources(${name} "${sources}")
    tavlo_library_pch(${name} ${ARG_PCH})
    tavlo_unity_build(${name})
    target_include_directories(${name} PUBLIC ${folders})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    if(TAVLO_LIBRARY_TYPE STREQUAL "SHARED")
        # Installed programs find the shared libraries beside them in lib/.
        set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN")
        install(TARGETS ${name} LIBRARY DESTINATION lib)
    endif()
endfunction()

# With clang (the test tree), each library parses Qt's headers once instead
# of in every source file: Qt Core's, and those of the Qt modules given with
# PCH in tavlo_add_library.
function(tavlo_library_pch name)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    # The header's time stamp would keep ccache from reusing it.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
    target_precompile_headers(${name} PRIVATE <QtCore/QtCore> ${ARGN})
endfunction()

# The test tree compiles a library's sources in batches of a few files each:
# every batch reads the headers and instantiates their templates once, which
# roughly halves what the sanitized build of a library costs. A file that
# cannot share a batch (a name of file scope that another file also uses)
# sets SKIP_UNITY_BUILD_INCLUSION; files with a compile setting of their own
# stay apart anyway.
# A batch size of 0 puts each library in one batch, which shows every clash
# at once.
option(TAVLO_UNITY_BUILD "Compile the libraries' sources in batches" ${TAVLO_SANITIZE})
set(TAVLO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of the libraries' unity build")
function(tavlo_unity_build name)
    if(TAVLO_UNITY_BUILD)
        set_target_properties(${name} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVLO_UNITY_BATCH_SIZE})
    endif()
endfunction()

# tavlo_unity_apart(<sources...>)
# Keeps the given sources of the current folder out of the batches: each
# declares a name of file scope that another source of its library declares
# too.
function(tavlo_unity_apart)
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Moc's step only reruns when a file in its dependency file changes, and a
# header that the glob just picked up is not in it yet: when the source list
# changes, drop the step's stamp so that it runs again.
function(tavlo_autogen_follows_sources target sources)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    string(REPLACE ";" "\n" content "${sources}")
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL "${content}")
        file(WRITE ${list_file} "${content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# The compile options of a test program's own code.
function(tavlo_test_compile_options target)
    if(TAVLO_SANITIZE)
        # A test program's own code is thin: optimising it costs more build
        # time than it saves at run time. What it tests keeps -O1.
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# Test and benchmark programs are not fuzzed: their own code needs no
# coverage instrumentation, which costs build and run time. Call at the top of
# their folder, before any target.
function(tavlo_drop_fuzz_coverage)
    get_directory_property(options COMPILE_OPTIONS)
    list(TRANSFORM options REPLACE "^-fsanitize=fuzzer-no-link,(.*)$" "-fsanitize=\\1")
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
endfunction()

# tavlo_add_test_pch()
# The Qt headers every test program includes, compiled once and reused by each
# of them (clang only): one set against the framework and one against the test
# hook, whose tests must not wait for the framework. Clang takes a precompiled
# header whose macros are a subset of the program's own, so these targets
# define none of the per-program paths (QtTest's QT_TESTCASE_* among them):
# they take QtTest's include folders, not the library.
function(tavlo_add_test_pch)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    tavlo_test_pch_target(tavlo_testpch tavlo_framework
        <QtTest/QtTest> <QtNetwork/QtNetwork> <QtXml/QtXml> <QtConcurrent/QtConcurrent>)
    tavlo_test_pch_target(tavlo_hooktestpch tavlo_hook
        <QtTest/QtTest> <QtWidgets/QtWidgets> <QtNetwork/QtNetwork>)
endfunction()

# tavlo_test_pch_target(<target> <library> <headers...>)
function(tavlo_test_pch_target name library)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// The translation unit of the tests' precompiled headers.\n")
    endif()
    add_library(${name} OBJECT ${source})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE ${library})
    target_include_directories(${name} PRIVATE
        $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE QT_TESTLIB_LIB)
    # The header's time stamp would keep ccache from reusing it.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
    tavlo_test_compile_options(${name})
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# tavlo_use_test_pch(<target> [<pch target>])
# Makes a program of the test tree reuse the tests' precompiled headers (the
# framework's set unless another is named), when there are any.
function(tavlo_use_test_pch target)
    set(pch tavlo_testpch)
    if(ARGC GREATER 1)
        set(pch ${ARGV1})
    endif()
    if(NOT TARGET ${pch})
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
    # Moc would read the whole of Qt through the header, for nothing.
    set_source_files_properties(
        ${PROJECT_BINARY_DIR}/tests/CMakeFiles/${pch}.dir/cmake_pch.hxx
        PROPERTIES SKIP_AUTOGEN ON)
    # A test's moc file is mostly empty (its own moc output is included by
    # the test's source): loading the header would cost more than it saves.
    set_source_files_properties(
        ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tavlo_add_tests([NO_PCH] [LIBS <libs...>])
# Each tst_<name>.cpp of the current folder becomes the test executable
# tst_<name>. A file tst_<name>.cmake beside it, when present, is included
# after the target exists, for extra sources, libraries or properties.
# NO_PCH leaves out the shared precompiled headers, which are built against
# the framework: the hook's tests must not wait for it. Programs that link
# the hook take the hook's own set instead.
function(tavlo_add_tests)
    cmake_parse_arguments(ARG "NO_PCH" "" "LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" area "${area}")
    foreach(test_source ${tests})
        get_filename_component(test ${test_source} NAME_WE)
        set(target ${area}_${test})
        add_executable(${target} ${test_source})
        set_target_properties(${target} PROPERTIES OUTPUT_NAME ${test})
        target_link_libraries(${target} PRIVATE Qt6::Test ${ARG_LIBS})
        # The test support's header-only helpers.
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
        tavlo_test_compile_options(${target})
        if(NOT ARG_NO_PCH)
            tavlo_use_test_pch(${target})
        elseif(tavlo_hook IN_LIST ARG_LIBS)
            tavlo_use_test_pch(${target} tavlo_hooktestpch)
        endif()
        target_compile_definitions(${target} PRIVATE
            TAVLO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
            TAVLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            TAVLO_BINARY_DIR="${PROJECT_BINARY_DIR}")
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(${target} PROPERTIES
            TIMEOUT 60
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${test}.cmake)
            include(${CMAKE_CURRENT_SOURCE_DIR}/${test}.cmake)
        endif()
    endforeach()
endfunction()

# tavlo_add_long_wait_test(<target> <suffix> <function[:row]>...)
# Runs the named test functions of <target> as the CTest entry
# <target>_<suffix>, with the main entry's environment; the main entry then
# skips them (longWaitRunsApart() in tests/support/longwait.h).
function(tavlo_add_long_wait_test target suffix)
    get_test_property(${target} ENVIRONMENT environment)
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT TAVLO_LONG_WAITS_APART=1)
    add_test(NAME ${target}_${suffix} COMMAND ${target} ${ARGN})
    set_tests_properties(${target}_${suffix} PROPERTIES TIMEOUT 120 ENVIRONMENT "${environment}")
endfunction()
