# Test fixtures shared by several test programs: include this from a
# tst_<name>.cmake file after the target exists.
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shared/testhttpserver.cpp
    ${PROJECT_SOURCE_DIR}/tests/shared/testhttpserver.h
    ${PROJECT_SOURCE_DIR}/tests/shared/nginxfixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/shared/nginxfixture.h
    ${PROJECT_SOURCE_DIR}/tests/shared/downloadrun.cpp
    ${PROJECT_SOURCE_DIR}/tests/shared/downloadrun.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared)
target_link_libraries(${target} PRIVATE Qt6::Network)
target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shared/testcertificates.cpp
    ${PROJECT_SOURCE_DIR}/tests/shared/testcertificates.h)
