# The hook's generated script classes of the Qt API
# (hook/src/wrappers/qt/bindings/generated/, written by
# tools/qtbindings/generate.py) were made from one set of Qt headers; a tree
# whose Qt headers differ stops here rather than bind members that may no
# longer exist. The stamp hashes what the generator hashes: the Qt version and
# each public header of Qt Core, Gui and Widgets but the configuration and
# Vulkan ones (a Qt built without Vulkan has no qvulkanfunctions.h).
function(tavlo_check_qt_bindings_stamp stamp_file)
    get_target_property(dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    set(include "")
    foreach(dir ${dirs})
        if(dir MATCHES "^(.*)/QtCore$" AND IS_DIRECTORY "${dir}")
            set(include "${CMAKE_MATCH_1}")
            break()
        endif()
    endforeach()
    if(NOT include)
        message(FATAL_ERROR "The Qt headers' folder is not known: the generated Qt bindings cannot be checked")
    endif()
    set(listing "version ${Qt6Core_VERSION}\n")
    foreach(module QtCore QtGui QtWidgets)
        file(GLOB headers RELATIVE "${include}" "${include}/${module}/*.h")
        list(SORT headers)
        foreach(header ${headers})
            get_filename_component(base "${header}" NAME)
            if(base MATCHES "_p\\.h$" OR base MATCHES "config" OR base MATCHES "^qvulkan")
                continue()
            endif()
            file(SHA256 "${include}/${header}" hash)
            string(APPEND listing "${header} ${hash}\n")
        endforeach()
    endforeach()
    string(SHA256 stamp "${listing}")
    file(READ "${stamp_file}" expected)
    string(STRIP "${expected}" expected)
    if(NOT stamp STREQUAL expected)
        message(FATAL_ERROR "The Qt headers in ${include} (Qt ${Qt6Core_VERSION}) are not those the hook's "
            "generated Qt bindings were made from. Regenerate them with tools/qtbindings/generate.py "
            "--qt-include ${include} (it needs python3-clang-14) and commit the result.")
    endif()
endfunction()
