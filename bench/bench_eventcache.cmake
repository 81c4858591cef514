find_package(SQLite3 REQUIRED)
target_link_libraries(${target} PRIVATE tavlo_tracker SQLite::SQLite3)
