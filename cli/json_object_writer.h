// The writer of the JSON objects that scrivolo-text prints: members in the order written, each
// name followed by ": " and each member after the first by ", ", as every command has printed
// them, so that one command's lines read like another's.
#pragma once

#include <concepts>
#include <string>
#include <string_view>

class JsonObjectWriter {
public:
    // Opens the object at the end of out.
    explicit JsonObjectWriter(std::string& out);

    JsonObjectWriter& String(std::string_view name, std::string_view utf8);
    template <std::integral T> JsonObjectWriter& Number(std::string_view name, T value) {
        Member(name) += std::to_string(value);
        return *this;
    }
    JsonObjectWriter& Bool(std::string_view name, bool value);
    // A value the caller has written as JSON already, such as a number in a fixed format.
    JsonObjectWriter& Raw(std::string_view name, std::string_view json);
    // The member's name, with out returned for the caller to append its value: an array or an
    // object of its own.
    std::string& Member(std::string_view name);
    // Closes the object.
    void End();

private:
    std::string& m_out;
    bool m_bFirst = true;
};
