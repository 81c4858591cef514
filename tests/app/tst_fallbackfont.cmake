# The font fallback of the wizard, with the executable's resources.
target_link_libraries(${target} PRIVATE installer_frontend)
