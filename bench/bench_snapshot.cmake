# The naming scheme is set through the hook test seam, built in so that a
# Release tree without tests has it.
bench_test_support(${target} tavlo_hooktestseam
    support/hooktestseam.cpp support/hooktestseam.h support/recordingnativeinterface.h)
target_link_libraries(${target} PRIVATE Qt6::Widgets)
