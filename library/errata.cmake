# The errata list and the placing of errata in a document's texts. No Qt: scrivolo-text reads and
# places them as the program does.
add_library(scrivolo_errata STATIC
    ${CMAKE_CURRENT_LIST_DIR}/errata_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/errata_placing.cpp)
target_include_directories(scrivolo_errata PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(scrivolo_errata PUBLIC scrivolo_core)
