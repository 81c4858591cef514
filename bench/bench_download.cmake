target_sources(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shared/nginxfixture.cpp
    ${PROJECT_SOURCE_DIR}/tests/shared/nginxfixture.h)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/shared)
target_link_libraries(${target} PRIVATE Qt6::Network)
