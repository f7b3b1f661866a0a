// A very long line in an ordinary RFC: its references and Find's matches are found and marked where
// the reader looks along it, while the view reads no more of it than the part in sight and a margin,
// whether the reader scrolls along it, moves the caret on it or searches it.
#include "editing_fixture.h"

#include "reference_finder.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

#include <set>
#include <string>

namespace {

using editing_test::EditingTest;

// Words that hold references, over and over, never a line end; "Sections" beside "Section" tells a
// whole-word search from a plain one.
const QByteArray kPhrase = "See RFC 8446 and Section 2, not Sections. ";

QByteArray LongLine(int length) {
    QByteArray line;
    while (line.size() < length)
        line += kPhrase;
    line.truncate(length);
    return line;
}

constexpr int kLongLength = 400'000;

QByteArray LongLineFixture() {
    QByteArray text = "RFC 9999               Test Document                   October 2026\n"
                      "\n"
                      "1.  Introduction\n"
                      "\n";
    for (int i = 0; i < 60; ++i)
        text += "   Line " + QByteArray::number(i) + " of the introduction, see RFC 793.\n";
    text += LongLine(kLongLength) + "\n";
    for (int i = 0; i < 60; ++i)
        text += "   More text " + QByteArray::number(i) + ".\n";
    text += "2.  Terms\n"
            "\n"
            "   Words.\n";
    for (int i = 0; i < 60; ++i)
        text += "   Last text " + QByteArray::number(i) + ".\n";
    return text;
}

class LongLineTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        if (HasFatalFailure())
            return;
        m_view = StartOn(LongLineFixture(), 0);
        ASSERT_NE(m_view, nullptr);
        for (QTextBlock block = m_view->document()->begin(); block.isValid(); block = block.next())
            if (block.length() - 1 == kLongLength)
                m_long = block;
        ASSERT_TRUE(m_long.isValid());
        // The long line near the top of the view, its start in sight.
        m_view->verticalScrollBar()->setValue(m_long.blockNumber() - 2);
        ASSERT_TRUE(gui_test::WaitFor([&] { return !RefsOnTheLongLine().empty(); }));
    }

    std::vector<CViewReference> RefsOnTheLongLine() const {
        std::vector<CViewReference> refs;
        for (const CViewReference& ref : m_view->References().VisibleReferences())
            if (m_view->document()->findBlock(ref.nStart) == m_long)
                refs.push_back(ref);
        return refs;
    }

    // The characters of the long line in sight, as positions within it.
    std::pair<int, int> Sight() const { return m_view->SpanInSight(m_long, 0); }

    // Every reference to an RFC that the core finds on the whole line and that reaches into the
    // sight is among the references in sight, at its place, and underlined.
    void ExpectTheReferencesInSight() {
        const QByteArray line = LongLine(kLongLength);
        const auto [from, to] = Sight();
        ASSERT_LT(from, to);
        std::set<std::pair<int, int>> shown;
        for (const CViewReference& ref : RefsOnTheLongLine())
            shown.insert({ref.nStart - m_long.position(), ref.nLength});
        std::set<int> underlined;
        for (const QTextEdit::ExtraSelection& mark : m_view->Highlights(HighlightLayer::References))
            underlined.insert(mark.cursor.selectionStart() - m_long.position());
        int expected = 0;
        for (const TextReference& r : FindReferences(std::string_view(line.constData(), line.size()))) {
            const int start = static_cast<int>(r.offset);
            const int end = start + static_cast<int>(r.length);
            if (r.document.kind != ReferencedDocument::Kind::Rfc || end <= from || start >= to)
                continue;
            ++expected;
            EXPECT_TRUE(shown.count({start, static_cast<int>(r.length)})) << "reference at " << start;
            EXPECT_TRUE(underlined.count(start)) << "underline at " << start;
        }
        EXPECT_GT(expected, 0) << "the sight holds references";
    }

    CQuilletView* m_view = nullptr;
    QTextBlock m_long;
};

TEST_F(LongLineTest, ScrollingAlongTheLineMarksItsReferencesReadingOnlyAroundTheSight) {
    ExpectTheReferencesInSight();
    // Since the view opened: the lines in sight at the top, then those around the long line.
    EXPECT_LT(m_view->References().CharactersRead(), 30'000u);
    QScrollBar* bar = m_view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Places along the line whose edges fall anywhere in the phrase, the middle and the end.
    for (const int value :
         {bar->maximum() / 3 + 17, bar->maximum() / 2 + 5, bar->maximum() * 2 / 3 + 131, bar->maximum()}) {
        SCOPED_TRACE(value);
        const std::size_t before = m_view->References().CharactersRead();
        bar->setValue(value);
        const int from = Sight().first;
        ASSERT_GT(from, 10'000);
        ASSERT_TRUE(gui_test::WaitFor([&] {
            for (const CViewReference& ref : RefsOnTheLongLine())
                if (ref.nStart - m_long.position() >= from)
                    return true;
            return false;
        }));
        ExpectTheReferencesInSight();
        // The sight and a margin on each side, of each line in sight; nothing like the whole line.
        const std::size_t read = m_view->References().CharactersRead() - before;
        EXPECT_LT(read, 20'000u);
    }
    // A small step within the margin reads nothing again.
    const std::size_t before = m_view->References().CharactersRead();
    bar->setValue(bar->value() - 30);
    QCoreApplication::processEvents();
    ExpectTheReferencesInSight();
    EXPECT_EQ(m_view->References().CharactersRead(), before);
}

TEST_F(LongLineTest, TheCaretDeepInTheLineFindsItsReferenceAndFollowsIt) {
    // A "Section 2" far beyond the sight: the caret on it, as the keyboard would leave it.
    const QByteArray line = LongLine(kLongLength);
    const int at = static_cast<int>(line.indexOf("Section 2,", 300'000));
    ASSERT_GT(at, 0);
    QTextCursor cursor(m_long);
    cursor.setPosition(m_long.position() + at + 3);
    m_view->setTextCursor(cursor);
    const std::size_t before = m_view->References().CharactersRead();
    const std::optional<CViewReference> ref = m_view->References().CommandReference();
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->nStart, m_long.position() + at);
    EXPECT_EQ(ref->anchor.number, "2");
    EXPECT_LT(m_view->References().CharactersRead() - before, 10'000u);
    // Between references there is none.
    cursor.setPosition(m_long.position() + static_cast<int>(line.indexOf(" not ", at)) + 2);
    m_view->setTextCursor(cursor);
    EXPECT_FALSE(m_view->References().CommandReference().has_value());

    cursor.setPosition(m_long.position() + at + 3);
    m_view->setTextCursor(cursor);
    m_view->OnFollowReference();
    const QStringList lines = gui_test::ShownLines(LongLineFixture());
    EXPECT_EQ(m_view->GetRichEditCtrl().GetFirstVisibleLine(),
              editing_test::FirstLineWith(lines, QStringLiteral("2.  Terms"), Qt::CaseSensitive));
}

TEST_F(LongLineTest, FindMarksTheMatchesInSightAlongTheLine) {
    const QList<QTextEdit::ExtraSelection>& marks = m_view->Highlights(HighlightLayer::FindMatches);
    QScrollBar* bar = m_view->horizontalScrollBar();
    const int max = bar->maximum();
    const QByteArray line = LongLine(kLongLength);
    for (const bool wholeWord : {false, true}) {
        SCOPED_TRACE(wholeWord ? "whole word" : "anywhere");
        bar->setValue(0);
        m_view->ShowFindHighlights({QStringLiteral("Section")}, false, wholeWord);
        // What a regular expression finds on the whole line, where it reaches into the sight.
        const QRegularExpression re(wholeWord ? QStringLiteral("(?<!\\w)Section(?!\\w)")
                                              : QStringLiteral("Section"));
        // The highlights follow the sight as the reader scrolls along the line.
        for (const int value : {0, max / 3 + 61, max / 2 + 7, max}) {
            SCOPED_TRACE(value);
            bar->setValue(value);
            const auto [from, to] = Sight();
            std::set<int> expected;
            for (auto it = re.globalMatch(QString::fromLatin1(line)); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                if (match.capturedEnd() > from && match.capturedStart() < to)
                    expected.insert(static_cast<int>(match.capturedStart()));
            }
            ASSERT_FALSE(expected.empty());
            ASSERT_TRUE(gui_test::WaitFor([&] {
                std::set<int> marked;
                for (const QTextEdit::ExtraSelection& mark : marks)
                    marked.insert(mark.cursor.selectionStart() - m_long.position());
                return std::includes(marked.begin(), marked.end(), expected.begin(), expected.end());
            }));
            // Only around the sight: a few dozen marks, where the line holds thousands of matches.
            EXPECT_LT(marks.size(), 200);
            for (const QTextEdit::ExtraSelection& mark : marks) {
                const int start = mark.cursor.selectionStart() - m_long.position();
                EXPECT_EQ(mark.cursor.selectedText(), QStringLiteral("Section"));
                if (wholeWord) {
                    EXPECT_NE(line[start + 7], 's') << "whole word at " << start;
                }
            }
        }
    }
}

} // namespace
