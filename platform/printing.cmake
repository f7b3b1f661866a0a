# Find dialog, text search and the print engine: they stand on Qt alone, so the view can use them and
# their tests can build them without the rest of the platform layer.
add_library(scrivolo_printing STATIC
    ${CMAKE_CURRENT_LIST_DIR}/find_dialog.h
    ${CMAKE_CURRENT_LIST_DIR}/find_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_engine.h
    ${CMAKE_CURRENT_LIST_DIR}/print_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_search.h
    ${CMAKE_CURRENT_LIST_DIR}/text_search.cpp
)
set_target_properties(scrivolo_printing PROPERTIES AUTOMOC ON)
target_include_directories(scrivolo_printing PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(scrivolo_printing PUBLIC Qt6::Widgets Qt6::PrintSupport)
