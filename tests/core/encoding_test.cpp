// Which texts read as UTF-8, and the UTF-8 made of a text either way.
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(IsUtf8Text, TheWholeTextDecides) {
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII", "1. Intro\r\n", true},
        {"two, three and four bytes", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "1. A",
         true},
        {"a Windows-1252 byte", "Caf\xE9", false},
        {"an overlong form", "\xC0\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a lone continuation byte", "a\x80", false},
        // As where the read limit cut a file: the character cut at the end does not undo the rest.
        {"cut at the end after UTF-8", "\xC3\xA9 \xE2\x82", true},
        {"cut at the end after ASCII only", "abc \xE2\x82", false},
        {"invalid before a cut end", "\xE9 \xC3\xA9 \xE2\x82", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUtf8Text(c.bytes), c.utf8) << c.name;
}

TEST(ToUtf8, DecodesAsTheTextWasRead) {
    EXPECT_EQ(ToUtf8("Caf\xC3\xA9", true), "Caf\xC3\xA9");
    EXPECT_EQ(ToUtf8("Caf\xE9 \x80 \x93q\x94 \x81", false),
              "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC2\x81");
    // What is not UTF-8 in a UTF-8 text, a character cut at the end of a heading, shows as U+FFFD.
    EXPECT_EQ(ToUtf8("ab\xC3", true), "ab\xEF\xBF\xBD");
    EXPECT_EQ(ToUtf8("a\x80z", true), "a\xEF\xBF\xBDz");
}

} // namespace
