/*
 * Appends a JSON object to the caller's string as its members arrive. The value writers go through
 * Member, which puts the comma and the name, so a value must follow each call of it. Names are
 * copied unescaped, and the object stays open until End.
 */
#include "json_object_writer.h"

#include "json_string.h"

JsonObjectWriter::JsonObjectWriter(std::string& out) : m_out(out) {
    m_out += '{';
}

std::string& JsonObjectWriter::Member(std::string_view name) {
    if (!m_bFirst)
        m_out += ", ";
    m_bFirst = false;
    m_out += '"';
    m_out += name;
    m_out += "\": ";
    return m_out;
}

JsonObjectWriter& JsonObjectWriter::String(std::string_view name, std::string_view utf8) {
    AppendJsonString(Member(name), utf8);
    return *this;
}

JsonObjectWriter& JsonObjectWriter::Bool(std::string_view name, bool value) {
    Member(name) += value ? "true" : "false";
    return *this;
}

JsonObjectWriter& JsonObjectWriter::Raw(std::string_view name, std::string_view json) {
    Member(name) += json;
    return *this;
}

void JsonObjectWriter::End() {
    m_out += '}';
}
