# The application's graphical front end and wizard classes, with the build
# facts the executable gets.
target_link_libraries(${target} PRIVATE installer_frontend)
