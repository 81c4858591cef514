# The collector stand-in and its server are compiled in, so that a tracker
# test links the tracker alone and not the installer's framework.
target_sources(${target} PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/shared/testhttpserver.cpp
    ${CMAKE_SOURCE_DIR}/tests/shared/collectorstandin.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/shared)
target_link_libraries(${target} PRIVATE Qt6::Network Qt6::Gui)
