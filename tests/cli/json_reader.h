// A strict reader of JSON text for checking the program's output: it rejects anything that is not
// valid JSON (bad escapes, raw control characters, malformed UTF-8, trailing bytes) and keeps
// strings as code points.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace json_reader {

// Turns JSON text into a tree of Values that tests walk with the two index operators, or throws
// std::runtime_error at the first fault it finds. Parse makes a Parser for one text; ParseDocument
// reads one value and insists that nothing but space follows. ParseValue calls itself for nested
// values, and its helpers all move the same position forward through the text. The accessors of
// Value throw as well when the kind, key or index does not fit, so a wrong shape is not taken for
// an empty value.
struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::u32string string;
    std::vector<Value> items;
    std::map<std::string, Value> members; // keys are ASCII in our output

    const Value& operator[](const std::string& key) const {
        const auto it = members.find(key);
        if (kind != Kind::Object || it == members.end())
            throw std::runtime_error("no member '" + key + "'");
        return it->second;
    }
    const Value& operator[](std::size_t i) const {
        if (kind != Kind::Array || i >= items.size())
            throw std::runtime_error("no item " + std::to_string(i));
        return items[i];
    }
    // Anything that is neither an array nor an object has size 0.
    std::size_t size() const { return kind == Kind::Array ? items.size() : members.size(); }
    // A fraction is cut off: 4.7 gives 4. Whole numbers are exact up to 2^53, the limit of a
    // double.
    long long Int() const {
        if (kind != Kind::Number)
            throw std::runtime_error("not a number");
        return static_cast<long long>(number);
    }
    // The string with each code point below 256 as the byte of that value.
    std::string Latin1() const {
        std::string out;
        for (const char32_t c : string) {
            if (c > 0xFF)
                throw std::runtime_error("code point above U+00FF");
            out += static_cast<char>(c);
        }
        return out;
    }
};

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    Value ParseDocument() {
        Value v = ParseValue();
        SkipSpace();
        if (m_pos != m_text.size())
            Fail("trailing bytes");
        return v;
    }

private:
    // Next has moved on before its caller rejects a byte, so the position can be one past the
    // culprit: a mismatch in Expect on the first byte is reported at byte 1.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("invalid JSON at byte " + std::to_string(m_pos) + ": " + what);
    }
    // -1 marks the end and equals no byte. Without the cast a byte from 0x80 up could be negative
    // and look like the end.
    int Peek() const { return m_pos < m_text.size() ? static_cast<unsigned char>(m_text[m_pos]) : -1; }
    int Next() {
        const int c = Peek();
        if (c < 0)
            Fail("unexpected end");
        ++m_pos;
        return c;
    }
    void Expect(char c) {
        if (Next() != static_cast<unsigned char>(c))
            Fail(std::string("expected '") + c + "'");
    }
    void SkipSpace() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')
            ++m_pos;
    }
    void ExpectWord(std::string_view word) {
        for (const char c : word)
            Expect(c);
    }

    // Chooses by the first byte, without taking it. Space after the value is left to the caller.
    Value ParseValue() {
        SkipSpace();
        Value v;
        switch (Peek()) {
        case '{':
            v.kind = Value::Kind::Object;
            ++m_pos;
            SkipSpace();
            if (Peek() == '}') {
                ++m_pos;
                return v;
            }
            // After a comma the loop asks for another key, so {"a":1,} is rejected.
            for (;;) {
                SkipSpace();
                if (Peek() != '"')
                    Fail("expected a key");
                std::string key;
                for (const char32_t c : ParseString()) {
                    if (c > 0x7F)
                        Fail("non-ASCII key");
                    key += static_cast<char>(c);
                }
                SkipSpace();
                Expect(':');
                // The value is parsed before emplace sees the key, so a repeated key is reported
                // at the end of its second value.
                if (!v.members.emplace(key, ParseValue()).second)
                    Fail("duplicate key " + key);
                SkipSpace();
                if (Peek() == ',') {
                    ++m_pos;
                    continue;
                }
                Expect('}');
                return v;
            }
        case '[':
            v.kind = Value::Kind::Array;
            ++m_pos;
            SkipSpace();
            if (Peek() == ']') {
                ++m_pos;
                return v;
            }
            for (;;) {
                // A comma must be followed by a value: in [1,] the bracket reaches ParseNumber and
                // fails.
                v.items.push_back(ParseValue());
                SkipSpace();
                if (Peek() == ',') {
                    ++m_pos;
                    continue;
                }
                Expect(']');
                return v;
            }
        case '"':
            v.kind = Value::Kind::String;
            v.string = ParseString();
            return v;
        case 't':
            ExpectWord("true");
            v.kind = Value::Kind::Bool;
            v.boolean = true;
            return v;
        case 'f':
            ExpectWord("false");
            v.kind = Value::Kind::Bool;
            return v;
        case 'n':
            ExpectWord("null");
            return v;
        // A byte that starts no value, or the end of the text, also comes here and fails in
        // ParseNumber for want of a digit.
        default:
            v.kind = Value::Kind::Number;
            v.number = ParseNumber();
            return v;
        }
    }

    double ParseNumber() {
        const std::size_t start = m_pos;
        auto digits = [&] {
            const std::size_t from = m_pos;
            while (Peek() >= '0' && Peek() <= '9')
                ++m_pos;
            if (m_pos == from)
                Fail("expected a digit");
        };
        if (Peek() == '-')
            ++m_pos;
        // A leading zero stands alone: of 01 the 0 is read and the 1 left over, which the caller
        // rejects.
        if (Peek() == '0')
            ++m_pos;
        else
            digits();
        if (Peek() == '.') {
            ++m_pos;
            digits();
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_pos;
            if (Peek() == '+' || Peek() == '-')
                ++m_pos;
            digits();
        }
        // The checks above keep out what stod would take besides, such as hex and nan. A number
        // too large for a double makes stod throw std::out_of_range, not the runtime_error of
        // Fail.
        return std::stod(std::string(m_text.substr(start, m_pos - start)));
    }

    unsigned Hex4() {
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const int c = Next();
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                Fail("bad \\u escape");
        }
        return v;
    }

    // Starts from the low bits of the lead byte, which is already taken, and adds six bits from
    // each following byte: E2 98 83 goes 0x2, 0x98, 0x2603. C0, C1 and F5 upwards cannot start
    // valid UTF-8 and are refused as leads.
    char32_t Utf8(int lead) {
        int extra = 0;
        char32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            c = static_cast<char32_t>(lead & 0x1F);
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            c = static_cast<char32_t>(lead & 0x0F);
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            c = static_cast<char32_t>(lead & 0x07);
        } else {
            Fail("bad UTF-8 lead byte");
        }
        for (int i = 0; i < extra; ++i) {
            const int b = Next();
            if ((b & 0xC0) != 0x80)
                Fail("bad UTF-8 continuation byte");
            c = (c << 6) | static_cast<char32_t>(b & 0x3F);
        }
        // Three bytes could spell a value that fits in fewer, as E0 80 80, or a surrogate, as ED
        // A0 80, and four could pass U+10FFFF. Two bytes need no check, since the lowest, C2 80,
        // already gives 0x80.
        if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
            (c >= 0xD800 && c <= 0xDFFF))
            Fail("overlong or invalid UTF-8");
        return c;
    }

    std::u32string ParseString() {
        Expect('"');
        std::u32string out;
        for (;;) {
            const int c = Next();
            if (c == '"')
                return out;
            // Control characters must be escaped in JSON; 0x7F is allowed raw.
            if (c < 0x20)
                Fail("raw control character in a string");
            if (c >= 0x80) {
                out += Utf8(c);
                continue;
            }
            if (c != '\\') {
                out += static_cast<char32_t>(c);
                continue;
            }
            switch (Next()) {
            case '"':
                out += U'"';
                break;
            case '\\':
                out += U'\\';
                break;
            case '/':
                out += U'/';
                break;
            case 'b':
                out += U'\b';
                break;
            case 'f':
                out += U'\f';
                break;
            case 'n':
                out += U'\n';
                break;
            case 'r':
                out += U'\r';
                break;
            case 't':
                out += U'\t';
                break;
            case 'u': {
                unsigned u = Hex4();
                if (u >= 0xD800 && u <= 0xDBFF) {
                    Expect('\\');
                    Expect('u');
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("lone high surrogate");
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    Fail("lone low surrogate");
                }
                out += static_cast<char32_t>(u);
                break;
            }
            default:
                Fail("bad escape");
            }
        }
    }

    // A view, not a copy: the text must live as long as the parser.
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The returned Value owns its strings, so the text may go once this returns.
inline Value Parse(std::string_view text) {
    return Parser(text).ParseDocument();
}

} // namespace json_reader
