# One call per test executable: scrivolo_add_test(name [GUI] SOURCES a.cpp b.cpp LIBS lib...)
# Every test sees the shared support in tests/; a GUI test also gets QtTest and runs on the offscreen
# platform. GoogleTest cases are registered with CTest one by one.
include(GoogleTest)
find_package(GTest REQUIRED)

function(scrivolo_add_test name)
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    set(props "")
    if(T_GUI)
        target_link_libraries(${name} PRIVATE Qt6::Test)
        set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props} TIMEOUT 300)
endfunction()
