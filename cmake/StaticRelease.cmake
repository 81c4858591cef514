# The self-contained release: with -DTAVLO_STATIC_QT=<prefix> the executables
# link the static Qt that scripts/build-static-qt installed there, and the
# static archives of libarchive (with its compression libraries), OpenSSL,
# zlib, zstd, SQLite and TinyXML. The installer then asks the system only for the C
# library, libstdc++, libgcc and, for the wizard, the X client libraries,
# fontconfig, freetype and xkbcommon (scripts/check-static-deps).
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

# zstd's package defines both of its targets, unless they are there already:
# both point at the archive, whichever one a library names.
tavlo_static_archive(zstd_archive zstd)
foreach(name libzstd_shared libzstd_static)
    add_library(zstd::${name} STATIC IMPORTED GLOBAL)
    set_target_properties(zstd::${name} PROPERTIES IMPORTED_LOCATION ${zstd_archive})
endforeach()

# libarchive and what its archive needs (pkg-config --static libarchive,
# and libxml2's own needs after it).
tavlo_static_archive(archive_archive archive)
set(archive_needs)
foreach(name nettle acl lzma zstd lz4 bz2 xml2 icui18n icuuc icudata z)
    tavlo_static_archive(needed ${name})
    list(APPEND archive_needs ${needed})
endforeach()
find_path(TAVLO_ARCHIVE_INCLUDE archive.h REQUIRED)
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

# The built-in qt.conf names no folder of the build machine.
set(TAVLO_QT_CONF_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/static-qt.conf.in)

if(NOT DEFINED TAVLO_STATIC_EXECUTABLES)
    set(TAVLO_STATIC_EXECUTABLES installer installer-creator)
endif()
function(tavlo_static_release_finish)
    # The plug-ins a static Qt links in: the X11 platform (and offscreen for
    # headless runs), the TLS back end, the SQLite driver and the image
    # formats the wizard shows.
    foreach(target ${TAVLO_STATIC_EXECUTABLES})
        qt_import_plugins(${target}
            INCLUDE Qt6::QXcbIntegrationPlugin Qt6::QOffscreenIntegrationPlugin
                    Qt6::QTlsBackendOpenSSLPlugin Qt6::QSQLiteDriverPlugin
                    Qt6::QGifPlugin Qt6::QICOPlugin Qt6::QJpegPlugin
            EXCLUDE_BY_TYPE networkinformation generic)
    endforeach()

    # The executables' dynamic needs, checked against what a desktop has.
    enable_testing()
    set(files)
    foreach(target ${TAVLO_STATIC_EXECUTABLES})
        list(APPEND files $<TARGET_FILE:${target}>)
    endforeach()
    if(TARGET sample)
        list(APPEND files ${PROJECT_BINARY_DIR}/sample/sample-installer)
    endif()
    add_test(NAME static_dependencies
        COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scripts/check-static-deps ${files})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tavlo_static_release_finish)
