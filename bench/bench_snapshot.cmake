# The naming scheme is set through the hook test seam, built in so that a
# Release tree without tests has it.
if(TARGET tavlo_hooktestseam)
    target_link_libraries(${target} PRIVATE tavlo_hooktestseam)
else()
    target_sources(${target} PRIVATE
        ${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/hooktestseam.h
        ${PROJECT_SOURCE_DIR}/tests/support/recordingnativeinterface.h)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
endif()
target_link_libraries(${target} PRIVATE Qt6::Widgets)
