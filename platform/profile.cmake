# The profile storage, a library of its own so that the settings build before the rest of the
# platform layer; the platform's CMakeLists.txt includes this file.
include_guard(GLOBAL)
add_library(scrivolo_profile STATIC ${CMAKE_CURRENT_LIST_DIR}/profile.cpp)
target_include_directories(scrivolo_profile PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(scrivolo_profile PUBLIC Qt6::Core)
