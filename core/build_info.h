// What the build knows about the product: its version, the id of the build, and the addresses that a
// packager sets when configuring (the CMake cache variables SCRIVOLO_HOME_PAGE, SCRIVOLO_FORUM_URL,
// SCRIVOLO_SUPPORT_EMAIL, SCRIVOLO_SALES_EMAIL and SCRIVOLO_APP_ID). The definitions are written at build
// time.
#pragma once

const char* ScrivoloVersion();
// The commit the program was built from, or the SCRIVOLO_BUILD_ID given to CMake.
const char* ScrivoloBuildId();
const char* ScrivoloHomePage();
const char* ScrivoloForumUrl();
const char* ScrivoloSupportEmail();
const char* ScrivoloSalesEmail();
// The reverse-DNS name of the desktop entry (SCRIVOLO_APP_ID), which the desktop matches windows by.
const char* ScrivoloAppId();
