# The self-contained release: with -DTAVLO_STATIC_QT=<prefix> the executables
# link the static Qt that scripts/build-static-qt installed there, and the
# static archives of libarchive (built there too), its compression libraries,
# OpenSSL, zlib, zstd, SQLite, TinyXML, the X client libraries, xkbcommon,
# fontconfig and freetype. The installer then asks the system only for the C library,
# libstdc++ and libgcc (scripts/check-static-deps checks it).
#
# Included before Qt is looked for; what needs the targets runs deferred, at
# the end of the top-level CMakeLists.txt.
set(TAVLO_STATIC_QT "" CACHE PATH
    "Prefix of the static Qt made by scripts/build-static-qt: builds the self-contained release")
if(NOT TAVLO_STATIC_QT)
    return()
endif()

if(TAVLO_SHARED_LIBS OR TAVLO_SANITIZE OR TAVLO_FUZZ)
    message(FATAL_ERROR "TAVLO_STATIC_QT builds the release: leave TAVLO_SHARED_LIBS, TAVLO_SANITIZE and TAVLO_FUZZ off")
endif()

# Every module the executable links must come from the static prefix; a
# missing one would otherwise be found in the system's shared Qt.
if(NOT DEFINED TAVLO_STATIC_QT_MODULES)
    set(TAVLO_STATIC_QT_MODULES Core Gui Widgets Network Xml Concurrent Sql Test Qml UiTools Core5Compat)
endif()
foreach(module ${TAVLO_STATIC_QT_MODULES})
    if(NOT EXISTS ${TAVLO_STATIC_QT}/lib/cmake/Qt6${module}/Qt6${module}Config.cmake)
        message(FATAL_ERROR "The static Qt in ${TAVLO_STATIC_QT} has no Qt6${module}: "
            "run scripts/build-static-qt (it builds the module from Debian's source package)")
    endif()
endforeach()
set(Qt6_DIR ${TAVLO_STATIC_QT}/lib/cmake/Qt6 CACHE PATH "" FORCE)
list(PREPEND CMAKE_PREFIX_PATH ${TAVLO_STATIC_QT})

# The system libraries' static archives; Qt's own configuration asks for
# OpenSSL and SQLite again when the executable links it.
set(OPENSSL_USE_STATIC_LIBS ON)
set(ZLIB_USE_STATIC_LIBS ON)
find_library(TAVLO_SQLITE_STATIC NAMES libsqlite3.a REQUIRED)
set(SQLite3_LIBRARY ${TAVLO_SQLITE_STATIC} CACHE FILEPATH "" FORCE)

# tavlo_static_archive(<variable> <name>): the path of lib<name>.a.
function(tavlo_static_archive variable name)
    find_library(TAVLO_STATIC_${name} NAMES lib${name}.a)
    if(NOT TAVLO_STATIC_${name})
        message(FATAL_ERROR "lib${name}.a is missing: scripts/build-static-qt installs the -dev packages that ship it")
    endif()
    set(${variable} ${TAVLO_STATIC_${name}} PARENT_SCOPE)
endfunction()

# The X client, keyboard and font libraries are linked in as well: so the
# headless commands start where none of them is installed, and the wizard
# needs only an X server. At run time they read the system's own fonts
# (fontconfig's configuration), keyboard layouts and compose tables.
# tavlo_static_cache(<variable> <name>): a find module's cache variable set
# to lib<name>.a, so that the module takes it instead of the shared library.
function(tavlo_static_cache variable name)
    tavlo_static_archive(archive ${name})
    set(${variable} ${archive} CACHE FILEPATH "" FORCE)
endfunction()
foreach(component XCB:xcb ICCCM:xcb-icccm IMAGE:xcb-image KEYSYMS:xcb-keysyms RANDR:xcb-randr
        RENDER:xcb-render RENDERUTIL:xcb-render-util SHAPE:xcb-shape SHM:xcb-shm SYNC:xcb-sync
        XFIXES:xcb-xfixes XKB:xcb-xkb UTIL:xcb-util ATOM:xcb-util AUX:xcb-util EVENT:xcb-util
        XINERAMA:xcb-xinerama XINPUT:xcb-xinput)
    string(REPLACE ":" ";" component ${component})
    list(GET component 0 variable)
    list(GET component 1 name)
    tavlo_static_cache(XCB_${variable}_LIBRARY ${name})
endforeach()
tavlo_static_cache(X11_X11_LIB X11)
tavlo_static_cache(X11_X11_xcb_LIB X11-xcb)
tavlo_static_cache(X11_Xau_LIB Xau)
tavlo_static_cache(X11_Xdmcp_LIB Xdmcp)
tavlo_static_cache(X11_XCB_LIBRARY X11-xcb)
foreach(name xcb xcb-icccm xcb-keysyms xcb-randr xcb-util xcb-xfixes xcb-xkb)
    string(REPLACE "-" "_" variable ${name})
    tavlo_static_cache(X11_${variable}_LIB ${name})
endforeach()
tavlo_static_cache(pkgcfg_lib_XKB_COMMON_X11_xcb xcb)
tavlo_static_cache(pkgcfg_lib_XKB_COMMON_X11_xcb-xkb xcb-xkb)
tavlo_static_cache(XKB_LIBRARY xkbcommon)
tavlo_static_cache(pkgcfg_lib_XKB_COMMON_X11_xkbcommon-x11 xkbcommon-x11)
tavlo_static_cache(pkgcfg_lib_XKB_COMMON_X11_xkbcommon xkbcommon)
tavlo_static_cache(Fontconfig_LIBRARY fontconfig)
tavlo_static_cache(FREETYPE_LIBRARY_RELEASE freetype)
# What those archives need in turn, at the end of every link line, where
# each of them can still take from it.
set(link_tail)
foreach(name freetype png16 brotlidec brotlicommon expat xcb-util xcb-xkb xcb Xau Xdmcp z)
    tavlo_static_archive(needed ${name})
    list(APPEND link_tail ${needed})
endforeach()
list(JOIN link_tail " " link_tail)
set(CMAKE_C_STANDARD_LIBRARIES "${link_tail} -lm")
set(CMAKE_CXX_STANDARD_LIBRARIES "${link_tail} -lm")

# zstd's package defines both of its targets, unless they are there already:
# both point at the archive, whichever one a library names.
tavlo_static_archive(zstd_archive zstd)
foreach(name libzstd_shared libzstd_static)
    add_library(zstd::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(zstd::${name} PROPERTIES IMPORTED_LOCATION ${zstd_archive})
endforeach()

# libarchive as build-static-qt built it into the prefix (without libxml2,
# so without ICU's data), and what its archive needs.
find_library(TAVLO_STATIC_archive NAMES libarchive.a PATHS ${TAVLO_STATIC_QT}/lib NO_DEFAULT_PATH)
if(NOT TAVLO_STATIC_archive)
    message(FATAL_ERROR "The static Qt in ${TAVLO_STATIC_QT} has no libarchive.a: run scripts/build-static-qt")
endif()
set(system_archive ${TAVLO_STATIC_archive})
# libarchive carries its own BLAKE2s under the names Qt Core's copy has: a
# copy of its archive with them renamed links beside Qt.
set(archive_archive ${CMAKE_BINARY_DIR}/static-release/libarchive.a)
if(NOT EXISTS ${archive_archive} OR ${system_archive} IS_NEWER_THAN ${archive_archive})
    set(renames)
    foreach(symbol blake2s blake2s_final blake2s_init blake2s_init_key blake2s_init_param
            blake2s_update blake2sp blake2sp_final blake2sp_init blake2sp_init_key blake2sp_update)
        list(APPEND renames --redefine-sym ${symbol}=tavlo_archive_${symbol})
    endforeach()
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/static-release)
    execute_process(COMMAND ${CMAKE_OBJCOPY} ${renames} ${system_archive} ${archive_archive}
        RESULT_VARIABLE renamed)
    if(NOT renamed EQUAL 0)
        message(FATAL_ERROR "Could not rename libarchive's BLAKE2s symbols (${CMAKE_OBJCOPY})")
    endif()
endif()
set(archive_needs)
foreach(name nettle acl zstd lz4 bz2 lzma z)
    tavlo_static_archive(needed ${name})
    list(APPEND archive_needs ${needed})
endforeach()
find_path(TAVLO_ARCHIVE_INCLUDE archive.h PATHS ${TAVLO_STATIC_QT}/include NO_DEFAULT_PATH REQUIRED)
add_library(LibArchive::LibArchive STATIC IMPORTED GLOBAL)
set_target_properties(LibArchive::LibArchive PROPERTIES
    IMPORTED_LOCATION ${archive_archive}
    INTERFACE_INCLUDE_DIRECTORIES ${TAVLO_ARCHIVE_INCLUDE}
    INTERFACE_LINK_LIBRARIES "${archive_needs};m;dl;pthread")
set(LibArchive_LIBRARY ${archive_archive} CACHE FILEPATH "" FORCE)
set(LibArchive_INCLUDE_DIR ${TAVLO_ARCHIVE_INCLUDE} CACHE PATH "" FORCE)

# The test hook reads the runner's object descriptors with TinyXML.
tavlo_static_archive(tinyxml_archive tinyxml)
set(TINYXML_LIBRARY ${tinyxml_archive} CACHE FILEPATH "" FORCE)

# The static archives that are not the project's own, by name.
file(GLOB foreign_archives ${TAVLO_STATIC_QT}/lib/*.a ${TAVLO_STATIC_QT}/plugins/*/*.a)
list(APPEND foreign_archives ${link_tail} ${archive_needs} ${zstd_archive} ${tinyxml_archive}
    ${TAVLO_SQLITE_STATIC} libssl.a libcrypto.a)
set(TAVLO_STATIC_FOREIGN_ARCHIVES)
foreach(archive ${foreign_archives})
    get_filename_component(name ${archive} NAME)
    list(APPEND TAVLO_STATIC_FOREIGN_ARCHIVES ${name})
endforeach()
list(REMOVE_DUPLICATES TAVLO_STATIC_FOREIGN_ARCHIVES)
list(JOIN TAVLO_STATIC_FOREIGN_ARCHIVES ":" TAVLO_STATIC_FOREIGN_ARCHIVES)

# Nothing is looked for outside the system's library folders: no program of
# the release carries a library search path.
set(CMAKE_SKIP_RPATH ON)

# The built-in qt.conf names no folder of the build machine.
set(TAVLO_QT_CONF_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/static-qt.conf.in)

# Its one test, static_dependencies, is added at the end. enable_testing()
# sets a variable of the directory, so it cannot go into that function.
enable_testing()
if(NOT DEFINED TAVLO_STATIC_EXECUTABLES)
    set(TAVLO_STATIC_EXECUTABLES installer installer-creator)
endif()
function(tavlo_static_release_finish)
    # The plug-ins a static Qt links in: the X11 platform (and offscreen for
    # headless runs), the TLS back end, the SQLite driver and the image
    # formats the wizard shows, and compose keys for typing.
    foreach(target ${TAVLO_STATIC_EXECUTABLES})
        qt_import_plugins(${target}
            INCLUDE Qt6::QXcbIntegrationPlugin Qt6::QOffscreenIntegrationPlugin
                    Qt6::QTlsBackendOpenSSLPlugin Qt6::QSQLiteDriverPlugin
                    Qt6::QComposePlatformInputContextPlugin
                    Qt6::QGifPlugin Qt6::QICOPlugin Qt6::QJpegPlugin
            EXCLUDE_BY_TYPE networkinformation generic)
        # Without the static symbol table (8 MB), and exporting only the
        # product's own symbols, not those of Qt and the other libraries:
        # the test hook's crash reports name the installer's functions from
        # the dynamic table.
        target_link_options(${target} PRIVATE -s "-Wl,--exclude-libs,${TAVLO_STATIC_FOREIGN_ARCHIVES}")
    endforeach()

    # The executables' dynamic needs, checked against what a desktop has.
    set(files)
    foreach(target ${TAVLO_STATIC_EXECUTABLES})
        list(APPEND files $<TARGET_FILE:${target}>)
    endforeach()
    if(TARGET sample)
        list(APPEND files ${PROJECT_BINARY_DIR}/sample/sample-installer)
    endif()
    if(files)
        add_test(NAME static_dependencies
            COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scripts/check-static-deps ${files})
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tavlo_static_release_finish)
