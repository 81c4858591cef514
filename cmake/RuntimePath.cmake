# The library search path (RUNPATH) of the targets that are installed.
#
# CMake links an installed target with its build-tree path followed by a
# separator, padded with more separators to the length of its install path,
# and rewrites it in place when installing. The loader reads each empty entry
# as the current folder, before its cache: a program started from a folder
# holding a library of the name it needs would load it. So installed targets
# are linked once with the path they keep (BUILD_WITH_INSTALL_RPATH), and
# that path holds only absolute folders and folders below $ORIGIN:
# - folders outside the project that their libraries were linked from (none
#   in the self-contained release or with the system's Qt);
# - with shared libraries (the test trees), the installed layout's lib/
#   ($ORIGIN/../lib beside bin/, $ORIGIN for the libraries themselves), then
#   the build tree's library folders, absolute: a maintenance tool that an
#   installer of the tree writes elsewhere still finds them.
# A tree of static libraries needs no path of its own at all.

# tavlo_install_rpath(<target> <installed libraries, relative to $ORIGIN>)
function(tavlo_install_rpath target libraries)
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH_USE_LINK_PATH ON)
    if(TAVLO_LIBRARY_TYPE STREQUAL "SHARED")
        set_property(GLOBAL APPEND PROPERTY TAVLO_RPATH_TARGETS ${target})
        set_target_properties(${target} PROPERTIES TAVLO_INSTALLED_LIBRARIES "${libraries}")
    endif()
endfunction()

# tavlo_shared_library_folder(<folder>): a build folder that holds a shared
# library an installed target needs.
function(tavlo_shared_library_folder folder)
    set_property(GLOBAL APPEND PROPERTY TAVLO_SHARED_LIBRARY_FOLDERS ${folder})
endfunction()

# Run at the end of the top-level CMakeLists.txt, once every library folder
# is known.
function(tavlo_finish_install_rpaths)
    get_property(targets GLOBAL PROPERTY TAVLO_RPATH_TARGETS)
    get_property(folders GLOBAL PROPERTY TAVLO_SHARED_LIBRARY_FOLDERS)
    list(REMOVE_DUPLICATES folders)
    foreach(target ${targets})
        get_target_property(installed ${target} TAVLO_INSTALLED_LIBRARIES)
        if(installed STREQUAL ".")
            set(rpath "$ORIGIN")
        else()
            set(rpath "$ORIGIN/${installed}")
        endif()
        list(APPEND rpath ${folders})
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpath}")
    endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tavlo_finish_install_rpaths)
