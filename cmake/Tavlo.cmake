# Helpers shared by the subsystem folders.

include(${CMAKE_CURRENT_LIST_DIR}/RuntimePath.cmake)

# A tree whose programs run under qemu 7.2's user-mode emulator links every
# executable with tests/support/clonefallback.cpp, first among its libraries,
# so that Qt starts child processes there; by a library the executable needs
# rather than by LD_PRELOAD, as pkexec clears the environment of the elevated
# server it starts. For the cross-built test tree only (build-and-test with
# ARCH=arm64): the shipped executables never carry it.
option(TAVLO_CLONE_FALLBACK "Link every executable with the library that lets Qt start processes under qemu's user-mode emulator" OFF)
if(TAVLO_CLONE_FALLBACK)
    add_library(tavlo_clonefallback SHARED ${PROJECT_SOURCE_DIR}/tests/support/clonefallback.cpp)
    set_target_properties(tavlo_clonefallback PROPERTIES AUTOMOC OFF)
    # Installed beside the libraries, where the installed programs look.
    install(TARGETS tavlo_clonefallback LIBRARY DESTINATION lib)
    tavlo_install_rpath(tavlo_clonefallback .)
    tavlo_shared_library_folder(${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(tavlo_clonefallback PRIVATE ${CMAKE_DL_LIBS})
    # The cross linker drops a library whose symbols nothing calls yet.
    add_link_options(LINKER:--no-as-needed)
    link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:tavlo_clonefallback>")
endif()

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
    list(LENGTH sources source_count)
    list(APPEND sources ${headers})
    add_library(${name} ${TAVLO_LIBRARY_TYPE} ${sources})
    tavlo_autogen_follows_sources(${name} "${sources}")
    tavlo_library_pch(${name} ${source_count} ${ARG_PCH})
    tavlo_unity_build(${name})
    target_include_directories(${name} PUBLIC ${folders})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    if(TAVLO_LIBRARY_TYPE STREQUAL "SHARED")
        # Installed programs find the shared libraries beside them in lib/.
        install(TARGETS ${name} LIBRARY DESTINATION lib)
        tavlo_install_rpath(${name} .)
        tavlo_shared_library_folder(${CMAKE_CURRENT_BINARY_DIR})
    endif()
endfunction()

# With clang (the test tree), each library parses Qt's headers once instead
# of in every source file: Qt Core's, and those of the Qt modules given with
# PCH in tavlo_add_library. A g++ Release build does so only for libraries
# of a hundred sources or more (the framework's centre and the hook): g++'s
# precompiled Qt Core takes 200 MB and as long to build as five batches of
# sources, and saves a second or two in each.
function(tavlo_library_pch name source_count)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # The header's time stamp would keep ccache from reusing it.
        target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
    elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR source_count LESS 100)
        return()
    endif()
    target_precompile_headers(${name} PRIVATE <QtCore/QtCore> ${ARGN})
endfunction()

# The test tree compiles a library's sources in batches of a few files each:
# every batch reads the headers and instantiates their templates once, which
# roughly halves what the sanitized build of a library costs. A file that
# cannot share a batch (a name of file scope that another file also uses)
# sets SKIP_UNITY_BUILD_INCLUSION; files with a compile setting of their own
# stay apart anyway.
# A batch size of 0 puts each library in one batch, which shows every clash
# at once. Batches of 24 rather than 8 cost a sixth less CPU in the framework
# (fewer copies of the same inline functions and templates to optimise and
# instrument) and still keep two cores busy.
# A Release build is batched as well: it then compiles the libraries in half
# the time, and as the tests run them.
set(tavlo_unity_default ${TAVLO_SANITIZE})
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    set(tavlo_unity_default ON)
endif()
option(TAVLO_UNITY_BUILD "Compile the libraries' sources in batches" ${tavlo_unity_default})
set(TAVLO_UNITY_BATCH_SIZE 24 CACHE STRING "Sources per batch of the libraries' unity build")
function(tavlo_unity_build name)
    if(TAVLO_UNITY_BUILD)
        set_target_properties(${name} PROPERTIES
            UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVLO_UNITY_BATCH_SIZE})
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # A batched source is an included file, which g++ takes for a
            # header when its private class holds a type of file scope.
            target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# tavlo_batches_by_names(<prefix> <size> <files...> [APART <files...>])
# Puts the files in batches of at most <size> (0: no limit), each in the
# first batch that holds none of its names of file scope (scopenames.sh);
# a file after APART gets a batch of its own. Sets <prefix>_count and
# <prefix>_<n>, the files of batch n, in the caller's scope.
function(tavlo_batches_by_names prefix size)
    cmake_parse_arguments(ARG "" "" "APART" ${ARGN})
    execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/scopenames.sh ${ARG_UNPARSED_ARGUMENTS}
        OUTPUT_VARIABLE lines)
    string(REPLACE "\n" ";" lines "${lines}")
    set(count 0)
    foreach(file ${ARG_UNPARSED_ARGUMENTS})
        set(names "")
        string(LENGTH "${file} " skip)
        foreach(line ${lines})
            string(FIND "${line}" "${file} " at)
            if(at EQUAL 0)
                string(SUBSTRING "${line}" ${skip} -1 declared)
                list(APPEND names "${declared}")
            endif()
        endforeach()
        set(chosen "")
        if(NOT file IN_LIST ARG_APART)
            set(index 0)
            while(index LESS count AND chosen STREQUAL "")
                list(LENGTH batch_${index} used)
                set(free ON)
                if(batch_${index}_apart OR (size GREATER 0 AND used GREATER_EQUAL size))
                    set(free OFF)
                endif()
                foreach(declared ${names})
                    if(free AND declared IN_LIST batch_${index}_names)
                        set(free OFF)
                    endif()
                endforeach()
                if(free)
                    set(chosen ${index})
                endif()
                math(EXPR index "${index} + 1")
            endwhile()
        endif()
        if(chosen STREQUAL "")
            set(chosen ${count})
            set(batch_${chosen} "")
            set(batch_${chosen}_names "")
            set(batch_${chosen}_apart OFF)
            if(file IN_LIST ARG_APART)
                set(batch_${chosen}_apart ON)
            endif()
            math(EXPR count "${count} + 1")
        endif()
        list(APPEND batch_${chosen} ${file})
        list(APPEND batch_${chosen}_names ${names})
    endforeach()
    set(${prefix}_count ${count} PARENT_SCOPE)
    set(index 0)
    while(index LESS count)
        set(${prefix}_${index} "${batch_${index}}" PARENT_SCOPE)
        math(EXPR index "${index} + 1")
    endwhile()
endfunction()

# tavlo_unity_apart(<target> <sources...>)
# Keeps the given sources of the current folder out of the target's batches:
# each declares a name of file scope that another source of its library
# declares too. They compile in batches of their own instead, each source in
# the first one that holds none of its names (scopenames.sh finds them), so
# that they too read their headers together. Sources after ALONE compile
# each on its own: a header of theirs clashes with another's.
function(tavlo_unity_apart target)
    cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
    set_source_files_properties(${ARG_UNPARSED_ARGUMENTS} ${ARG_ALONE}
        PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    if(NOT TAVLO_UNITY_BUILD)
        return()
    endif()
    set(files "")
    foreach(source ${ARG_UNPARSED_ARGUMENTS})
        get_filename_component(path ${source} ABSOLUTE)
        list(APPEND files ${path})
    endforeach()
    tavlo_batches_by_names(batch ${TAVLO_UNITY_BATCH_SIZE} ${files})
    set(index 0)
    while(index LESS batch_count)
        set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_apart_${index}.cpp)
        set(content "// Generated by tavlo_unity_apart: sources of ${target} that share no name of file scope.\n")
        foreach(file ${batch_${index}})
            string(APPEND content "#include \"${file}\"\n")
        endforeach()
        file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
        target_sources(${target} PRIVATE ${batch})
        set_source_files_properties(${batch} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        math(EXPR index "${index} + 1")
    endwhile()
    # Moc still reads them; the batches compile them.
    set_source_files_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES HEADER_FILE_ONLY ON)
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
        # time than it saves at run time (build-and-test builds the product
        # at -O0 as well). Nor does it need line tables, a tenth of its
        # compile: QtTest reports a failure's file and line itself, and a
        # sanitizer's report names the test's functions from their symbols
        # and the product's lines from the libraries' line tables.
        target_compile_options(${target} PRIVATE -O0 -g0)
    endif()
endfunction()

# Test and benchmark programs, the application and the tools are not fuzzed
# (a fuzz target compiles what it needs of the application itself): their
# own code needs no coverage instrumentation, which costs build and run time.
# Call at the top of their folder, before any target.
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
    # With them the headers of each side that most test programs include.
    tavlo_test_pch_target(tavlo_testpch tavlo_framework
        <QtTest/QtTest> <QtNetwork/QtNetwork> <QtXml/QtXml> <QtConcurrent/QtConcurrent>
        <errors.h> <settings.h> <init.h> <binarymarker.h> <component.h> <packagemanagercore.h>)
    tavlo_test_pch_target(tavlo_hooktestpch tavlo_hook
        <QtTest/QtTest> <QtWidgets/QtWidgets> <QtNetwork/QtNetwork>
        <inspector.h> <class.h> <method.h> <property.h> <delegatefactory.h> <qobjectwrapper.h> <hook.h>)
endfunction()

# tavlo_pch_target(<target> <headers...>)
# An object library that builds a precompiled header of the given headers for
# other targets to reuse (REUSE_FROM); its one source is empty.
function(tavlo_pch_target name)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// The translation unit of a precompiled header.\n")
    endif()
    add_library(${name} OBJECT ${source})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

# tavlo_test_pch_target(<target> <library> <headers...>)
function(tavlo_test_pch_target name library)
    tavlo_pch_target(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE ${library})
    target_include_directories(${name} PRIVATE
        $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE QT_TESTLIB_LIB)
    # The header's time stamp would keep ccache from reusing it.
    target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
    tavlo_test_compile_options(${name})
    tavlo_test_pch_code(${name} ${library})
endfunction()

# tavlo_test_pch_code(<pch target> <library>)
# (for tavlo_test_pch_target) At -O0 every program would compile and
# instrument its own copy of each inline Qt function it calls: the header
# carries their code instead (-fpch-codegen), compiled once into the library
# <pch target>_code that the programs using the header link. It holds every
# inline function of the headers, a few of which call functions Qt keeps to
# itself: each in a section of its own, so that a program's link drops those
# it does not call (tavlo_use_test_pch). A static library, as the lambdas'
# functions it holds are hidden.
function(tavlo_test_pch_code name library)
    target_compile_options(${name} PRIVATE -fpch-codegen)
    set(pch ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}.dir/cmake_pch.hxx.pch)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/${name}_code.o)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
    add_custom_command(OUTPUT ${object}
        COMMAND ${CMAKE_CXX_COMPILER} ${flags} "$<TARGET_PROPERTY:${name},COMPILE_OPTIONS>"
            -fPIC -ffunction-sections -fdata-sections -c ${pch} -o ${object}
        DEPENDS ${name} ${pch}
        COMMAND_EXPAND_LISTS VERBATIM)
    add_library(${name}_code STATIC ${object})
    set_target_properties(${name}_code PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF)
    target_link_libraries(${name}_code INTERFACE ${library} Qt6::Test)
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
    target_link_libraries(${target} PRIVATE ${pch}_code)
    # Not exported even where the program exports its own functions, so
    # that the link can drop what the program does not call.
    target_link_options(${target} PRIVATE -Wl,--gc-sections -Wl,--exclude-libs,lib${pch}_code.a)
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

# The test programs of a folder share one executable (tests_<area>), which
# links once and compiles the programs in batches of a few: each batch reads
# the headers and instantiates their templates once. Each program keeps its
# CTest entry and its file: a hard link tst_<name> to the executable, whose
# name picks the program. So a program that starts itself again from its own
# file, or looks for processes of its own name, finds tst_<name>, not the
# shared executable's name.
# Only with shared libraries: linked statically, a program would find the
# objects (and resources) of a library that another program of its
# executable pulled in, and pass where it alone would fail.
option(TAVLO_TEST_BUNDLES "One executable for the test programs of a folder" ${TAVLO_SHARED_LIBS})
set(TAVLO_TEST_BATCH_SIZE 16 CACHE STRING "Test programs per batch of a test folder's executable")

# tavlo_test_support(<target>)
# A library of the framework's test support compiles as a test program's own
# code does, with the tests' precompiled headers, and its sources in one
# batch. Its moc files compile without the header, as a test's do: the
# library's sources include those of their classes.
function(tavlo_test_support target)
    tavlo_test_compile_options(${target})
    tavlo_use_test_pch(${target})
    if(TAVLO_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    endif()
endfunction()

# tavlo_add_test_main()
# The shared executables' main, which runs the program its arguments name.
function(tavlo_add_test_main)
    add_library(tavlo_testmain STATIC ${PROJECT_SOURCE_DIR}/tests/support/testprogram.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/testprogram.h)
    set_target_properties(tavlo_testmain PROPERTIES AUTOMOC OFF)
    target_include_directories(tavlo_testmain PUBLIC ${PROJECT_SOURCE_DIR}/tests/support)
endfunction()

# Tests whose programs run under an emulator (a cross-built tree) take
# several times as long: every CTest entry's time limit is multiplied by
# TAVLO_TEST_TIME_FACTOR, and the tests read it from the environment variable
# of that name to lengthen their own waits for other processes
# (tests/support/emulation.h). What a test checks stays the same.
if(CMAKE_CROSSCOMPILING)
    set(tavlo_time_factor_default 5)
else()
    set(tavlo_time_factor_default 1)
endif()
set(TAVLO_TEST_TIME_FACTOR ${tavlo_time_factor_default} CACHE STRING
    "Factor of the tests' time limits (5 where they run under an emulator)")

# (for tavlo_add_tests) Runs at the end of a test folder, once its entries
# are all there.
function(tavlo_finish_test_folder)
    get_directory_property(tests TESTS)
    foreach(test ${tests})
        get_test_property(${test} TIMEOUT timeout)
        if(timeout)
            math(EXPR timeout "${timeout} * ${TAVLO_TEST_TIME_FACTOR}")
            set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout})
        endif()
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
            TAVLO_TEST_TIME_FACTOR=${TAVLO_TEST_TIME_FACTOR})
        if(CMAKE_CROSSCOMPILING)
            list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
            set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT TAVLO_TEST_EMULATOR=${emulator})
        endif()
    endforeach()
endfunction()

# tavlo_add_tests([NO_PCH] [LIBS <libs...>])
# Each tst_<name>.cpp of the current folder becomes the test program
# tst_<name> and the CTest entry <area>_tst_<name>. A file tst_<name>.cmake
# beside it, when present, is included with ${target} naming the program,
# for extra sources, libraries, definitions, dependencies or test properties;
# these go to the folder's executable. A program whose definitions differ
# from another's of its folder gets an executable of its own; one that sets
# the target property TAVLO_TEST_APART keeps a batch of its own.
# NO_PCH leaves out the shared precompiled headers, which are built against
# the framework: the hook's tests must not wait for it. Programs that link
# the hook take the hook's own set instead.
function(tavlo_add_tests)
    cmake_parse_arguments(ARG "NO_PCH" "" "LIBS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    if(CMAKE_CROSSCOMPILING OR NOT TAVLO_TEST_TIME_FACTOR EQUAL 1)
        cmake_language(DEFER CALL tavlo_finish_test_folder)
    endif()
    file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" area "${area}")
    set(groups "")
    set(alone "")
    foreach(test_source ${tests})
        get_filename_component(test ${test_source} NAME_WE)
        set(target ${area}_${test})
        # Holds what the program's own file declares, until it goes to the
        # executable; never built itself.
        add_library(${target} OBJECT EXCLUDE_FROM_ALL ${test_source})
        set_source_files_properties(${test_source} PROPERTIES HEADER_FILE_ONLY ON)
        set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF
            TAVLO_TEST_COMMAND "$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>;${CMAKE_CURRENT_BINARY_DIR}/${test}")
        # A CROSSCOMPILING_EMULATOR that the program's file sets (xvfb-run)
        # goes in front, as for a test of a target of its own.
        add_test(NAME ${target} COMMAND $<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>
            ${CMAKE_CURRENT_BINARY_DIR}/${test} COMMAND_EXPAND_LISTS)
        set_tests_properties(${target} PROPERTIES
            TIMEOUT 60
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${test}.cmake)
            include(${CMAKE_CURRENT_SOURCE_DIR}/${test}.cmake)
        endif()
        set_target_properties(${target} PROPERTIES AUTORCC OFF)
        # Programs share an executable only with programs of the same
        # resources: a resource path may be another program's too.
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.qrc$")
        list(SORT sources)
        string(MD5 group "${sources}")
        if(NOT sources)
            set(group none)
        endif()
        if(NOT group IN_LIST groups)
            list(APPEND groups "${group}")
            set(group_${group}_tests "")
            set(group_${group}_definitions "")
        endif()
        # A definition of the same name with another value keeps the program
        # apart.
        get_target_property(own ${target} COMPILE_DEFINITIONS)
        set(clash OFF)
        if(own)
            foreach(definition ${own})
                string(REGEX REPLACE "=.*" "" name "${definition}")
                foreach(known ${group_${group}_definitions})
                    string(REGEX REPLACE "=.*" "" known_name "${known}")
                    if(name STREQUAL known_name AND NOT definition STREQUAL known)
                        set(clash ON)
                    endif()
                endforeach()
            endforeach()
        endif()
        if(NOT TAVLO_TEST_BUNDLES OR clash)
            list(APPEND alone ${test})
        else()
            if(own)
                list(APPEND group_${group}_definitions ${own})
            endif()
            list(APPEND group_${group}_tests ${test})
        endif()
    endforeach()
    # The executable of the programs without resources of their own is
    # tests_<area>, the others' tests_<area>_<n>.
    set(index 0)
    foreach(group ${groups})
        if(group STREQUAL "none")
            set(suffix "")
        else()
            math(EXPR index "${index} + 1")
            set(suffix _${index})
        endif()
        if(group_${group}_tests)
            tavlo_test_executable(${area}_tests${suffix} tests_${area}${suffix} "${group_${group}_tests}" ${ARGN})
        endif()
    endforeach()
    foreach(test ${alone})
        tavlo_test_executable(${area}_${test}_program ${test} "${test}" ${ARGN})
    endforeach()
endfunction()

# tavlo_test_executable(<target> <output name> <tests>)
# (for tavlo_add_tests) The executable of the given test programs of the
# current folder, with their batches and what their own files declared.
function(tavlo_test_executable name output tests)
    cmake_parse_arguments(ARG "NO_PCH" "" "LIBS" ${ARGN})
    add_executable(${name})
    # Beside the programs' links, which the tests run.
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output}
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${name} PRIVATE tavlo_testmain Qt6::Test ${ARG_LIBS})
    tavlo_test_compile_options(${name})
    if(NOT ARG_NO_PCH)
        tavlo_use_test_pch(${name})
    elseif(tavlo_hook IN_LIST ARG_LIBS)
        tavlo_use_test_pch(${name} tavlo_hooktestpch)
    endif()
    target_compile_definitions(${name} PRIVATE
        TAVLO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        TAVLO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TAVLO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(extra_sources "")
    foreach(test ${tests})
        file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
        string(REPLACE "/" "_" area "${area}")
        set(target ${area}_${test})
        if(NOT test STREQUAL output)
            add_custom_command(TARGET ${name} POST_BUILD
                COMMAND ln -f $<TARGET_FILE:${name}> ${CMAKE_CURRENT_BINARY_DIR}/${test})
        endif()
        target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${test}.cpp)
        foreach(property LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS
                         LINK_OPTIONS MANUALLY_ADDED_DEPENDENCIES SOURCES)
            get_target_property(values ${target} ${property})
            if(NOT values)
                continue()
            endif()
            if(property STREQUAL "LINK_LIBRARIES")
                target_link_libraries(${name} PRIVATE ${values})
            elseif(property STREQUAL "INCLUDE_DIRECTORIES")
                target_include_directories(${name} PRIVATE ${values})
            elseif(property STREQUAL "COMPILE_DEFINITIONS")
                target_compile_definitions(${name} PRIVATE ${values})
            elseif(property STREQUAL "COMPILE_OPTIONS")
                target_compile_options(${name} PRIVATE ${values})
            elseif(property STREQUAL "LINK_OPTIONS")
                target_link_options(${name} PRIVATE ${values})
            elseif(property STREQUAL "MANUALLY_ADDED_DEPENDENCIES")
                add_dependencies(${name} ${values})
            else()
                list(REMOVE_ITEM values ${CMAKE_CURRENT_SOURCE_DIR}/${test}.cpp)
                list(APPEND extra_sources ${values})
            endif()
        endforeach()
        get_target_property(exports ${target} ENABLE_EXPORTS)
        if(exports)
            set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
        endif()
    endforeach()
    tavlo_write_test_batches(${name} "${tests}")
    # A program new to the folder needs its moc file at once.
    tavlo_autogen_follows_sources(${name} "${tests}")
    if(extra_sources)
        list(REMOVE_DUPLICATES extra_sources)
        target_sources(${name} PRIVATE ${extra_sources})
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A program's types of file scope live in an included file here,
        # which g++ takes for a header and warns about.
        target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    # Programs of a batch that clash are compiled apart (testbatch.sh), and
    # their objects joined by the linker of the target.
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER
        "env;LD=${CMAKE_LINKER};sh;${PROJECT_SOURCE_DIR}/cmake/testbatch.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
    # Moc reads the programs' own files, which the batches compile.
    set_source_files_properties(${tests} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# tavlo_write_test_batches(<target> <tests>)
# (for tavlo_test_executable) Puts the programs in batches of at most
# TAVLO_TEST_BATCH_SIZE, each in the first batch that holds none of its names
# of file scope (scopenames.sh); one with TAVLO_TEST_APART set in a batch of
# its own.
function(tavlo_write_test_batches name tests)
    file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" area "${area}")
    set(files "")
    set(apart "")
    foreach(test ${tests})
        set(file ${CMAKE_CURRENT_SOURCE_DIR}/${test}.cpp)
        list(APPEND files ${file})
        get_target_property(own ${area}_${test} TAVLO_TEST_APART)
        if(own)
            list(APPEND apart ${file})
        endif()
    endforeach()
    tavlo_batches_by_names(batch ${TAVLO_TEST_BATCH_SIZE} ${files} APART ${apart})
    file(GLOB written ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_*.cpp)
    set(index 0)
    while(index LESS batch_count)
        set(batch_tests "")
        foreach(file ${batch_${index}})
            get_filename_component(test ${file} NAME_WE)
            list(APPEND batch_tests ${test})
        endforeach()
        tavlo_write_test_batch(${name} ${index} "${batch_tests}")
        list(REMOVE_ITEM written ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${index}.cpp)
        math(EXPR index "${index} + 1")
    endwhile()
    if(written)
        file(REMOVE ${written})
    endif()
endfunction()

# tavlo_write_test_batch(<target> <index> <tests>)
# (for tavlo_test_executable) One source that compiles the given programs,
# each main renamed and registered under the program's name.
function(tavlo_write_test_batch name index tests)
    set(content "// Generated by tavlo_add_tests: test programs that share a compilation.\n#include \"testprogram.h\"\n")
    foreach(test ${tests})
        string(MAKE_C_IDENTIFIER "${test}" id)
        string(APPEND content "
// program ${test}
#define main tavlo_main_${id}
#include \"${CMAKE_CURRENT_SOURCE_DIR}/${test}.cpp\"
#undef main
int tavlo_main_${id}(int, char **);
static const TestSupport::TestProgram tavlo_program_${id}(\"${test}\", &tavlo_main_${id});
")
    endforeach()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_batch_${index}.cpp)
    file(WRITE ${file}.new "${content}")
    file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
    file(REMOVE ${file}.new)
    target_sources(${name} PRIVATE ${file})
    set_source_files_properties(${file} PROPERTIES SKIP_AUTOGEN ON)
endfunction()

# tavlo_add_long_wait_test(<target> <suffix> <function[:row]>...)
# Runs the named test functions of <target> as the CTest entry
# <target>_<suffix>, with the main entry's environment; the main entry then
# skips them (longWaitRunsApart() in tests/support/longwait.h).
function(tavlo_add_long_wait_test target suffix)
    get_test_property(${target} ENVIRONMENT environment)
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT TAVLO_LONG_WAITS_APART=1)
    get_target_property(command ${target} TAVLO_TEST_COMMAND)
    add_test(NAME ${target}_${suffix} COMMAND ${command} ${ARGN} COMMAND_EXPAND_LISTS)
    set_tests_properties(${target}_${suffix} PROPERTIES TIMEOUT 120 ENVIRONMENT "${environment}")
endfunction()

# tavlo_moc_without_system_includes()
# Runs moc through cmake/moc.sh, which drops the compiler's implicit include
# folders from its arguments: half of moc's time (a fifth of AUTOMOC's), for
# the same output.
function(tavlo_moc_without_system_includes)
    get_target_property(moc Qt6::moc LOCATION)
    set(skipped "")
    foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
        list(APPEND skipped "-I${folder}")
    endforeach()
    if(NOT moc OR NOT skipped)
        return()
    endif()
    string(REPLACE ";" "|" TAVLO_MOC_SKIPPED "${skipped}")
    set(TAVLO_MOC ${moc})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${PROJECT_BINARY_DIR}/moc.sh @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
    foreach(config NONE DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
        set_property(TARGET Qt6::moc PROPERTY IMPORTED_LOCATION_${config} ${PROJECT_BINARY_DIR}/moc.sh)
    endforeach()
    set_property(TARGET Qt6::moc PROPERTY IMPORTED_LOCATION ${PROJECT_BINARY_DIR}/moc.sh)
endfunction()
