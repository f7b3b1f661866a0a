// The one writer of JSON strings for every command of scrivolo-text.
#pragma once

#include <string>
#include <string_view>

// Appends a JSON string of UTF-8 text, quotes, backslashes and control characters escaped.
void AppendJsonString(std::string& out, std::string_view utf8);
