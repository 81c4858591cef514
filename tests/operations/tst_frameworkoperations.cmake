# The plugin folder of the Qt the build links, which the built-in qt.conf must keep.
target_compile_definitions(${target} PRIVATE TAVLO_QT_PLUGINS="${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
