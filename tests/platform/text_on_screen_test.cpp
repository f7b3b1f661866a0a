// What the control shows for a document text's bytes: UTF-8 when the bytes are valid UTF-8,
// Windows-1252 otherwise, form feeds as nothing, and exactly one control line per line feed so
// that the document's line numbers are the control's.
#include "gui_test_support.h"

#include "rich_edit.h"
#include "text_decode.h"

#include <QTextBlock>

#include <random>
#include <string>

namespace {

class TextOnScreenTest : public testing::Test {
protected:
    void Show(const std::string& bytes) {
        m_view.GetRichEditCtrl().SetWindowText(bytes.data(), bytes.size());
    }
    QString Shown() const { return m_view.document()->toPlainText(); }

    CRichEditView m_view;
};

struct BytesCase {
    const char* name;
    std::string bytes;
    QString shown;
};

TEST_F(TextOnScreenTest, BytesDecodeAsUtf8OrElseWindows1252) {
    const BytesCase cases[] = {
        {"ASCII", "RFC 9999\r\nAbstract", QStringLiteral("RFC 9999\nAbstract")},
        {"valid UTF-8", "caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve",
         QStringLiteral("caf\u00E9 \u2014 na\u00EFve")},
        {"byte-order mark shows as nothing", "\xEF\xBB\xBFRFC 9999", QStringLiteral("RFC 9999")},
        {"curly quotes of Windows-1252", "\x93quoted\x94 \x96 dash",
         QStringLiteral("\u201Cquoted\u201D \u2013 dash")},
        {"one invalid byte makes the whole text Windows-1252", "caf\xC3\xA9 \x93x\x94",
         QStringLiteral("caf\u00C3\u00A9 \u201Cx\u201D")},
        {"Latin-1 letter", "caf\xE9", QStringLiteral("caf\u00E9")},
        {"euro sign", "a\x80z", QStringLiteral("a\u20ACz")},
        {"truncated UTF-8 sequence at the end", "abc\xE2\x80", QStringLiteral("abc\u00E2\u20AC")},
        {"UTF-8 text cut inside its last character stays UTF-8", "caf\xC3\xA9 \xE2\x80",
         QStringLiteral("caf\u00E9 \uFFFD")},
        {"a cut in the middle is no cut at the end", "caf\xC3\xA9 \xE2\x80z",
         QStringLiteral("caf\u00C3\u00A9 \u00E2\u20ACz")},
        // Bytes that can begin no character are no cut character.
        {"0xFF at the end of UTF-8", "caf\xC3\xA9 \xFF", QStringLiteral("caf\u00C3\u00A9 \u00FF")},
        {"a surrogate's start at the end of UTF-8", "caf\xC3\xA9 \xED\xA5",
         QStringLiteral("caf\u00C3\u00A9 \u00ED\u00A5")},
    };
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.bytes);
        EXPECT_EQ(Shown(), c.shown);
    }
    // With the decision made for the whole file, a cut character shows as one U+FFFD all the same.
    EXPECT_EQ(DecodeDocumentText("caf\xC3\xA9 \xE2\x80", 8, TextCodec::Utf8),
              QStringLiteral("caf\u00E9 \uFFFD"));
    EXPECT_EQ(DecodeLabel("1. \xC3\xA9\xF0\x9F\x98", 8, TextCodec::Utf8), QStringLiteral("1. \u00E9\uFFFD"));
}

// Characters that Qt would take as a line or paragraph break must not add control lines.
TEST_F(TextOnScreenTest, OnlyLineFeedsStartLines) {
    const BytesCase cases[] = {
        {"form feed alone on its line", "footer\r\n\f\r\nheader", QStringLiteral("footer\n\nheader")},
        {"form feed inside a line", "x\fy\r\nz", QStringLiteral("xy\nz")},
        {"form feed at the start of a line", "\fheader\r\n", QStringLiteral("header\n")},
        {"two form feeds", "\f\f\r\n", QStringLiteral("\n")},
        {"vertical tab", "a\vb", QStringLiteral("a b")},
        {"UTF-8 line separator", "a\xE2\x80\xA8z", QStringLiteral("a z")},
        {"UTF-8 paragraph separator", "a\xE2\x80\xA9z", QStringLiteral("a z")},
        {"UTF-8 next line", "a\xC2\x85z", QStringLiteral("a z")},
        {"UTF-8 noncharacter U+FDD0", "a\xEF\xB7\x90z", QStringLiteral("a z")},
        {"UTF-8 noncharacter U+FDD1", "a\xEF\xB7\x91z", QStringLiteral("a z")},
    };
    for (const BytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.bytes);
        EXPECT_EQ(m_view.GetRichEditCtrl().GetLineCount(),
                  std::count(c.bytes.begin(), c.bytes.end(), '\n') + 1);
        EXPECT_EQ(Shown(), c.shown);
    }
}

// Random texts made of the bytes that matter: each control line is the text's line, form feeds
// and carriage returns left out, whatever the decoding.
TEST_F(TextOnScreenTest, ControlLinesAreTheTextsLines) {
    const std::vector<std::string> pieces = {"a",
                                             "Z",
                                             " ",
                                             "\r\n",
                                             "\n",
                                             "\f",
                                             "\v",
                                             "\t",
                                             "\x93",
                                             "\xE9",
                                             "\xC3\xA9",
                                             "\xE2\x80\xA8",
                                             "\xC2\x85",
                                             "\xEF\xBB\xBF",
                                             "\xEF\xB7\x90",
                                             "\xE2\x80\xA9",
                                             "\x85",
                                             "1."};
    std::mt19937 random(20240513);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int length = 1 + static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i)
            bytes += pieces[random() % pieces.size()];
        SCOPED_TRACE(testing::PrintToString(bytes));
        Show(bytes);
        CRichEditCtrl& ctrl = m_view.GetRichEditCtrl();
        const long lineFeeds = std::count(bytes.begin(), bytes.end(), '\n');
        ASSERT_EQ(ctrl.GetLineCount(), lineFeeds + 1);
        // Line k of the control holds exactly the characters between line feeds k and k + 1.
        std::vector<std::string> lines(1);
        for (char ch : bytes) {
            if (ch == '\n')
                lines.emplace_back();
            else if (ch != '\r' && ch != '\f')
                lines.back() += ch;
        }
        for (long k = 0; k <= lineFeeds; ++k) {
            const long start = ctrl.LineIndex(k);
            ASSERT_GE(start, 0);
            const QString shownLine = m_view.document()->findBlockByNumber(static_cast<int>(k)).text();
            EXPECT_EQ(ctrl.LineLength(start), shownLine.size());
            EXPECT_FALSE(shownLine.contains(QChar(u'\f')));
            EXPECT_EQ(shownLine.isEmpty(), lines[static_cast<std::size_t>(k)].empty());
        }
        EXPECT_EQ(ctrl.LineIndex(lineFeeds + 1), -1);
    }
}

// The decoding of texts of every length around its steps of 8, 16 and 64, beside the rule
// written out byte by byte: carriage returns and form feeds left out, a vertical tab a space.
TEST(DocumentTextDecoding, TextsOfEveryLengthFollowTheRule) {
    const char pieces[] = {'a', ' ', '\r', '\n', '\f', '\v', '\t', '~'};
    std::mt19937 random(7);
    for (std::size_t length = 0; length <= 200; ++length) {
        for (int round = 0; round < 8; ++round) {
            std::string bytes;
            // Runs of plain bytes, as in a text line, and texts dense with the special bytes.
            for (std::size_t i = 0; i < length; ++i)
                bytes += round % 2 == 0 && random() % 8 != 0 ? 'x' : pieces[random() % sizeof pieces];
            QString expected;
            for (const char c : bytes)
                if (c != '\r' && c != '\f')
                    expected += QChar(c == '\v' ? ' ' : c);
            SCOPED_TRACE(testing::PrintToString(bytes));
            ASSERT_EQ(DecodeDocumentText(bytes.data(), bytes.size(), TextCodec::Utf8), expected);
        }
    }
    // The same for UTF-8 texts, whose characters the control might take as breaks.
    const std::vector<std::string> utf8Pieces = {"x",        "\r",           "\n",           "\f",
                                                 "\v",       "\xC3\xA9",     "\xE2\x80\xA8", "\xE2\x80\xA9",
                                                 "\xC2\x85", "\xEF\xB7\x90", "\xEF\xB7\x91"};
    for (std::size_t pieces = 1; pieces <= 60; ++pieces) {
        for (int round = 0; round < 8; ++round) {
            std::string bytes = "\xC3\xA9";
            for (std::size_t i = 0; i < pieces; ++i)
                bytes += round % 2 == 0 && random() % 6 != 0 ? std::string("x")
                                                             : utf8Pieces[random() % utf8Pieces.size()];
            QString expected;
            for (const QChar ch : QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))) {
                const char16_t c = ch.unicode();
                const bool bBreak =
                    c == u'\v' || c == 0x85 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
                if (c != u'\r' && c != u'\f')
                    expected += bBreak ? QChar(u' ') : ch;
            }
            SCOPED_TRACE(testing::PrintToString(bytes));
            ASSERT_EQ(DecodeDocumentText(bytes.data(), bytes.size(), TextCodec::Utf8), expected);
        }
    }
    // One byte from 0x80 anywhere, even far into the text, makes it no ASCII text.
    for (const std::size_t at : {0u, 15u, 63u, 64u, 127u, 130u}) {
        std::string bytes(131, 'x');
        bytes[at] = '\xE9';
        const QString shown = DecodeDocumentText(bytes.data(), bytes.size(), TextCodec::Windows1252);
        ASSERT_EQ(shown.size(), 131);
        EXPECT_EQ(shown[static_cast<qsizetype>(at)], QChar(0x00E9)) << at;
    }
}

} // namespace
