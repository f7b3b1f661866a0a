/*
 * Checks finding and counting of text at three levels: in a plain string, in a QTextDocument, and
 * through the selection of a QPlainTextEdit. The widget tests set a selection, run a search and
 * read the new selection back, so that selection is the state one search hands to the next. The
 * other tests compare results with fixed positions, or compare the document versions with the
 * plain string versions, which serve as the reference. The widgets need a QApplication, which the
 * global test environment creates before the first test runs.
 */
#include "qt_test_environment.h"
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "text_search.h"

namespace {

// Occurrences of "beta", for reference: (0,6) word; (0,23) after an underscore; (1,0) upper case;
// (1,5) before a digit; (1,11) word; (2,9) word before a full stop.
const QString kText = QStringLiteral("Alpha beta Gamma alpha_beta\n"
                                     "BETA beta2 beta\n"
                                     "the end: beta.\n"
                                     "caf\u00e9 au lait");

struct Spot {
    int line;
    int column;
};

int Pos(const QPlainTextEdit& edit, Spot spot) {
    return edit.document()->findBlockByNumber(spot.line).position() + spot.column;
}

// Puts the anchor at from and the caret at to; equal spots leave a bare caret with nothing
// selected.
void Select(QPlainTextEdit& edit, Spot from, Spot to) {
    QTextCursor cursor(edit.document());
    cursor.setPosition(Pos(edit, from));
    cursor.setPosition(Pos(edit, to), QTextCursor::KeepAnchor);
    // The cursor is a separate object, so the edit shows the selection only once it is handed
    // back.
    edit.setTextCursor(cursor);
}

// One search: the selection it starts from, the options, and the outcome with the spot where the
// match begins.
struct SearchCase {
    // Also becomes the suffix of the test name, so it must stay unique after its punctuation and
    // spaces turn into underscores.
    const char* name;
    const char* what;
    bool matchCase;
    bool wholeWord;
    bool forward;
    Spot selFrom;
    Spot selTo;
    FindResult expected;
    Spot found; // ignored when nothing is expected to be found
};

// A forward search goes on from the end of the selection, a backward one from its start. For
// instance, whole word with case from (0,10) passes (0,23) for its underscore, (1,0) for its case
// and (1,5) for its digit, and stops at (1,11). When the sole match is the selected one, the
// search comes round to it and reports FoundAfterWrap, not NotFound.
const SearchCase kCases[] = {
    {"forward from the start", "beta", false, false, true, {0, 0}, {0, 0}, FindResult::Found, {0, 6}},
    {"forward from a match goes past it",
     "beta",
     false,
     false,
     true,
     {0, 6},
     {0, 10},
     FindResult::Found,
     {0, 23}},
    {"whole word skips an underscore neighbour",
     "beta",
     false,
     true,
     true,
     {0, 6},
     {0, 10},
     FindResult::Found,
     {1, 0}},
    {"whole word and case skip upper case and a digit neighbour",
     "beta",
     true,
     true,
     true,
     {0, 10},
     {0, 10},
     FindResult::Found,
     {1, 11}},
    {"backward from a line start", "beta", false, false, false, {2, 0}, {2, 0}, FindResult::Found, {1, 11}},
    {"backward whole word from a match",
     "beta",
     false,
     true,
     false,
     {1, 11},
     {1, 15},
     FindResult::Found,
     {1, 0}},
    {"backward from the start goes round to the end",
     "beta",
     false,
     false,
     false,
     {0, 0},
     {0, 0},
     FindResult::FoundAfterWrap,
     {2, 9}},
    {"forward past the last goes round to the first",
     "beta",
     false,
     false,
     true,
     {2, 9},
     {2, 13},
     FindResult::FoundAfterWrap,
     {0, 6}},
    {"match case finds the upper case one after going round",
     "BETA",
     true,
     false,
     true,
     {1, 4},
     {1, 4},
     FindResult::FoundAfterWrap,
     {1, 0}},
    {"the only match, selected, is found again after going round",
     "Gamma",
     true,
     false,
     true,
     {0, 11},
     {0, 16},
     FindResult::FoundAfterWrap,
     {0, 11}},
    {"whole word with an underscore after it",
     "alpha",
     false,
     true,
     true,
     {0, 0},
     {0, 5},
     FindResult::FoundAfterWrap,
     {0, 0}},
    {"letters beyond ASCII are word characters",
     "caf",
     false,
     true,
     true,
     {0, 0},
     {0, 0},
     FindResult::NotFound,
     {}},
    {"part of a word without whole word",
     "caf",
     false,
     false,
     true,
     {0, 0},
     {0, 0},
     FindResult::Found,
     {3, 0}},
    {"case mismatch is not found", "gamma", true, false, true, {1, 2}, {1, 3}, FindResult::NotFound, {}},
    {"a missing word is not found", "delta", false, false, false, {1, 2}, {1, 3}, FindResult::NotFound, {}},
    {"an empty search text finds nothing", "", false, false, true, {1, 2}, {1, 3}, FindResult::NotFound, {}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SearchCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class TextSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TextSearchTest, SelectsWhatItFinds) {
    const SearchCase& c = GetParam();
    QPlainTextEdit edit;
    edit.setPlainText(kText);
    // Searching must work on a read-only edit, since it moves the selection and leaves the text
    // alone; the last check of the test confirms the latter.
    edit.setReadOnly(true);
    Select(edit, c.selFrom, c.selTo);
    const QString what = QString::fromUtf8(c.what);

    const FindResult result = FindTextInEdit(&edit, what, c.matchCase, c.wholeWord, c.forward);

    // Stops here on a wrong result, because the checks below choose their branch by the expected
    // one.
    ASSERT_EQ(result, c.expected);
    const QTextCursor cursor = edit.textCursor();
    if (c.expected == FindResult::NotFound) {
        // Most failing cases start from a selection one character long, (1,2) to (1,3), so a
        // selection that collapsed or moved would show up here.
        EXPECT_EQ(cursor.selectionStart(), Pos(edit, c.selFrom)) << "a failed search keeps the selection";
        EXPECT_EQ(cursor.selectionEnd(), Pos(edit, c.selTo));
    } else {
        EXPECT_EQ(cursor.selectionStart(), Pos(edit, c.found));
        // The start alone would not reveal a wrong length, so the selected text is compared too,
        // ignoring case when the search did.
        EXPECT_EQ(cursor.selectedText().compare(what, c.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive),
                  0);
    }
    EXPECT_EQ(edit.toPlainText(), kText);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextSearchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SearchCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. The cast matters because std::isalnum is undefined for
                             // negative char values.
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Each search starts from the match the one before selected. With whole word on, (0,23) and (1,5)
// are passed over, which leaves four matches; the fifth search comes back to the first. This
// relies on a new FindState searching forward and ignoring case.
TEST(TextSearch, RepeatedSearchVisitsEveryMatchOnceAndReportsTheWrap) {
    QPlainTextEdit edit;
    edit.setPlainText(kText);
    FindState state;
    state.strFind = QStringLiteral("beta");
    state.bWholeWord = true;
    std::vector<int> forward;
    std::vector<FindResult> results;
    for (int i = 0; i < 5; ++i) {
        results.push_back(FindTextInEdit(&edit, state));
        forward.push_back(edit.textCursor().selectionStart());
    }
    const std::vector<int> expected = {Pos(edit, {0, 6}), Pos(edit, {1, 0}), Pos(edit, {1, 11}),
                                       Pos(edit, {2, 9}), Pos(edit, {0, 6})};
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(results.back(), FindResult::FoundAfterWrap);
    EXPECT_EQ(std::count(results.begin(), results.end(), FindResult::Found), 4);

    // The selection is still on the first match, (0,6), so the first step back has to go round the
    // start of the text.
    state.bForward = false;
    bool bWrapped = false;
    ASSERT_TRUE(
        FindInEdit(&edit, state.strFind, state.bMatchCase, state.bWholeWord, state.bForward, &bWrapped));
    EXPECT_TRUE(bWrapped) << "up from the first match goes round to the last";
    EXPECT_EQ(edit.textCursor().selectionStart(), Pos(edit, {2, 9}));
    ASSERT_TRUE(
        FindInEdit(&edit, state.strFind, state.bMatchCase, state.bWholeWord, state.bForward, &bWrapped));
    // The flag was true after the previous call, so this also proves that a search without a wrap
    // writes false to it.
    EXPECT_FALSE(bWrapped);
    EXPECT_EQ(edit.textCursor().selectionStart(), Pos(edit, {1, 11}));
}

// The pair takes indexes 0 and 1, so the first b is at 2 and the second at 4. The first touches a
// letter and is no whole word; a check that saw just the lone low surrogate before it could miss
// that and return 2.
TEST(TextSearch, CharactersOutsideTheBasicPlaneCountAsWordCharacters) {
    // U+1D400 MATHEMATICAL BOLD CAPITAL A, stored as a surrogate pair.
    const QString text = QString::fromUtf8("\xF0\x9D\x90\x80"
                                           "b b");
    const TextMatch match = FindInText(text, QStringLiteral("b"), 0, 0, true, true, true);
    ASSERT_TRUE(match.IsFound());
    EXPECT_EQ(match.nStart, 4);
    EXPECT_FALSE(match.bWrapped);
}

TEST(TextSearch, ScrollsTheMatchIntoView) {
    QPlainTextEdit edit;
    // With wrapping on, the long line would fold and leave nothing to scroll sideways.
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'));
    lines[1500] += QString(300, QLatin1Char(' ')) + QStringLiteral("needle");
    edit.setPlainText(lines.join(QLatin1Char('\n')));
    edit.resize(300, 200);
    edit.show();
    // Shows that the view starts at the top, so a later value above zero comes from the search.
    ASSERT_EQ(edit.verticalScrollBar()->value(), 0);

    ASSERT_EQ(FindTextInEdit(&edit, QStringLiteral("needle"), false, false, true), FindResult::Found);

    EXPECT_GT(edit.verticalScrollBar()->value(), 0);
    EXPECT_GT(edit.horizontalScrollBar()->value(), 0);
    // Both rectangles are in viewport coordinates, so the centre of the caret can be tested
    // directly.
    EXPECT_TRUE(edit.viewport()->rect().contains(edit.cursorRect().center()));
}

} // namespace

// The count a part at a time finds what Find Next steps through, wherever the parts are cut: through a
// match, between a word and the letter that makes it no whole word, at every length down to one.
TEST(TextSearch, MatchesCountedAPartAtATimeAreThoseOfTheWholeText) {
    struct Case {
        const char* text;
        const char* what;
        bool matchCase;
        bool wholeWord;
        // Expected start indexes in ascending order. Matches do not overlap: "aa" in "aaaa aaa"
        // starts at 0, 2 and 5, not at 1, 3 or 6.
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"aaaa aaa", "aa", true, false, {0, 2, 5}},
        {"the theme, The other; then the", "the", false, true, {0, 11, 27}},
        {"the theme, The other; then the", "the", true, false, {0, 4, 16, 22, 27}},
        {"xTHEx the", "the", false, false, {1, 6}},
        {"no match here", "zebra", false, false, {}},
        {"ab", "abc", false, false, {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const QString what = QString::fromLatin1(c.what);
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.what);
        const QList<int> whole = MatchStarts(text, what, c.matchCase, c.wholeWord);
        // Checks the whole-text result against the fixed numbers first, so that it can serve as
        // the reference for the parts below.
        EXPECT_EQ(std::vector<int>(whole.begin(), whole.end()), c.starts);
        // The last step is longer than the text, so the whole of it is also taken in a single
        // part.
        for (qsizetype step = 1; step <= text.size() + 1; ++step) {
            QList<int> parts;
            qsizetype next = 0;
            int passes = 0;
            while (next < text.size() && passes++ <= text.size()) {
                const qsizetype before = next;
                // The next part begins at the returned position, not at next + step. With "aaaa
                // aaa" and steps of 1, the match at 0 ends at 2; going on from 1 would let the
                // overlapping pair there count as well.
                next = AppendMatchStarts(text, what, c.matchCase, c.wholeWord, next, next + step, parts);
                ASSERT_GT(next, before) << "a step must go on";
            }
            EXPECT_EQ(parts, whole) << "steps of " << step;
        }
    }
}

// Find reads the document a line at a time from the selection; it must find what a search of the
// whole plain text finds, from every selection, in both directions, round the ends included. The text
// holds words at the ends of lines, empty lines, a no-break space (a space in the plain text), a word
// beside an underscore and a match at the very start and end.
TEST(TextSearch, SearchByLinesFindsWhatTheWholeTextSearchFinds) {
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("the theme\n\nof_the\u00a0the\nTHE\n\nx the"));
    const QString plain = doc.toPlainText();
    ASSERT_NE(plain, doc.begin().text()) << "the fixture must have several lines";
    // The caret can also stand after the last character, so the loop over from includes size
    // itself.
    const int size = static_cast<int>(plain.size());
    for (const char* what : {"the", "THE", "e t", "the\nof", "x the", "theme\n", "q"})
        for (const bool matchCase : {false, true})
            for (const bool wholeWord : {false, true})
                for (const bool forward : {true, false})
                    for (int from = 0; from <= size; ++from)
                        for (const int to : {from, std::min(size, from + 3)}) {
                            // For each start the selection is tried empty and up to three
                            // characters long, cut off at the end of the text. Searches such as
                            // "theme\n" run across a line end, and "e t" also matches over the
                            // no-break space, so a search that compared raw lines would differ
                            // here.
                            const QString w = QString::fromUtf8(what);
                            const TextMatch expected =
                                FindInText(plain, w, from, to, matchCase, wholeWord, forward);
                            const TextMatch got =
                                FindInDocument(doc, w, from, to, matchCase, wholeWord, forward);
                            SCOPED_TRACE(testing::Message()
                                         << what << " case " << matchCase << " word " << wholeWord
                                         << " forward " << forward << " selection " << from << "-" << to);
                            // Searches that find nothing are compared as well, so both functions
                            // must return the same positions and flag for a miss.
                            EXPECT_EQ(got.nStart, expected.nStart);
                            EXPECT_EQ(got.nEnd, expected.nEnd);
                            EXPECT_EQ(got.bWrapped, expected.bWrapped);
                        }
}

// The count of a document a part at a time finds what the same count over its whole plain text finds,
// with the parts cut anywhere: inside a match, beside a line feed, between a word and the letter that
// makes it no whole word. The text holds a no-break space, which its plain text shows as a space.
TEST(TextSearch, MatchesCountedInTheDocumentAreThoseOfItsPlainText) {
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("the theme\n\nof_the\u00a0the\nTHE\n\nx the\nthe"));
    const QString plain = doc.toPlainText();
    ASSERT_NE(plain, doc.begin().text()) << "the fixture must have several lines";
    for (const char* what : {"the", "THE", "e t", "the\nof", "e\nTHE", "\n\n", "q"})
        for (const bool matchCase : {false, true})
            for (const bool wholeWord : {false, true}) {
                const QString w = QString::fromUtf8(what);
                // No fixed numbers here: the count over the plain text is the reference, and the
                // test above checks that one.
                const QList<int> whole = MatchStarts(plain, w, matchCase, wholeWord);
                for (qsizetype step = 1; step <= plain.size() + 1; ++step) {
                    SCOPED_TRACE(testing::Message() << what << " case " << matchCase << " word " << wholeWord
                                                    << " steps of " << step);
                    QList<int> parts;
                    qsizetype next = 0;
                    int passes = 0;
                    while (next < plain.size() && passes++ <= plain.size()) {
                        const qsizetype before = next;
                        // Positions in the document and in its plain text correspond one to one,
                        // so plain.size() can end the loop. With steps of 22 the first part ends
                        // inside the "e\nTHE" match that runs from 20 to 25, which must still be
                        // listed exactly once.
                        next = AppendMatchStarts(doc, w, matchCase, wholeWord, next, next + step, parts);
                        ASSERT_GT(next, before) << "a step must go on";
                    }
                    EXPECT_EQ(parts, whole);
                }
            }
}
