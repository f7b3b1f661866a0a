# Run at every build (cmake -P): writes the definitions of core/build_info.h into OUTPUT, touching the
# file only when its text changes, so that a build id follows new commits without rebuilding more.
# Takes SOURCE_DIR, OUTPUT, VERSION, BUILD_ID, HOME_PAGE, FORUM_URL, SUPPORT_EMAIL, SALES_EMAIL, APP_ID.
cmake_minimum_required(VERSION 3.25)
if(NOT BUILD_ID)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=10 HEAD
                        OUTPUT_VARIABLE BUILD_ID OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE git_result ERROR_QUIET)
        if(NOT git_result EQUAL 0)
            set(BUILD_ID "")
        endif()
    endif()
endif()
if(NOT BUILD_ID)
    set(BUILD_ID "unknown")
endif()

set(text "// Written by cmake/BuildInfo.cmake at build time.\n#include \"build_info.h\"\n\n")
foreach(pair "Version;VERSION" "BuildId;BUILD_ID" "HomePage;HOME_PAGE" "ForumUrl;FORUM_URL"
             "SupportEmail;SUPPORT_EMAIL" "SalesEmail;SALES_EMAIL" "AppId;APP_ID")
    list(GET pair 0 name)
    list(GET pair 1 var)
    set(value "${${var}}")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND text "const char* Scrivolo${name}() {\n    return \"${value}\";\n}\n")
endforeach()

set(old "")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
endif()
