# The loader and the usage-event receiver it may connect, with the
# executable's build facts.
target_link_libraries(${target} PRIVATE installer_frontend Qt6::UiTools)
