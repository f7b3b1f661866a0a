# The library index: the RFC and draft files of the library in one SQLite database with full-text
# search, citations and the RFC index's relations. No Qt: scrivolo-text links it as the program does.
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
add_library(scrivolo_library_index STATIC
    ${CMAKE_CURRENT_LIST_DIR}/sqlite_db.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sqlite_statement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gzip_disk_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rfc_index_xml.cpp
    ${CMAKE_CURRENT_LIST_DIR}/library_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/library_locations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rfc_digest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/library_index.cpp)
target_include_directories(scrivolo_library_index PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(scrivolo_library_index PUBLIC scrivolo_core SQLite::SQLite3 PRIVATE ZLIB::ZLIB
    Threads::Threads)
