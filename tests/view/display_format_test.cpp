// Each format lands on the lines the document lists: section headings in the section format, each
// page break's line with the line above and below it in the header and footer format (which wins
// over a heading), everything else in the ordinary format.
#include "rfc_document_builder.h"
#include "view_harness.h"

#include <algorithm>

namespace {

using view_test::ViewTest;

struct FormatCase {
    const char* name;
    bool original;
    CDWordArray sections; // of the text shown
    CDWordArray pages;
    const char* styles; // one letter per control line, see LineStyles
};

TEST_F(ViewTest, FormatsLandOnTheListedLines) {
    // Seven lines, none of which the scanners would list, so the arrays are the test's own.
    CQuilletView* view = Open(view_test::PlainLines(7));
    ASSERT_NE(view, nullptr);
    CQuilletDoc* doc = view->GetDocument();
    ASSERT_TRUE(doc->Rfc().SectionLines().empty());
    ASSERT_TRUE(doc->Rfc().PageLines().empty());

    const FormatCase cases[] = {
        {"empty arrays", true, {}, {}, "DDDDDDD"},
        {"section lines alone", true, {1, 4}, {}, "DSDDSDD"},
        {"page break in the middle: footer, break, header", true, {}, {3}, "DDHHHDD"},
        {"page break on line 0: lines 0 and 1", true, {}, {0}, "HHDDDDD"},
        {"page break on the last line: the line before and the last", true, {}, {6}, "DDDDDHH"},
        {"headings beside a page break end in the header and footer format",
         true,
         {0, 2, 4, 6},
         {3},
         "SDHHHDS"},
        {"heading on the page break's own line", true, {3}, {3}, "DDHHHDD"},
        {"two page breaks close together", true, {}, {1, 3}, "HHHHHDD"},
        {"without headers and footers the page breaks are not used", false, {1, 5}, {3}, "DSDDDSD"},
        {"without headers and footers, no arrays", false, {}, {0, 6}, "DDDDDDD"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayMode shown = c.original ? DisplayMode::Original : DisplayMode::NoHeaderFooter;
        const DisplayMode other = c.original ? DisplayMode::NoHeaderFooter : DisplayMode::Original;
        CRfcDocumentBuilder(doc->Rfc())
            .SectionLines(shown, c.sections)
            .SectionLines(other, {})
            .PageLines(c.pages);
        doc->SetDisplayMode(c.original ? DisplayMode::Original : DisplayMode::NoHeaderFooter);
        ASSERT_EQ(view->GetMode() == DisplayMode::Original, c.original);
        EXPECT_EQ(view_test::ViewTest::LineStyles(view), c.styles);
    }
}

TEST_F(ViewTest, AFormFeedThatEndsTheTextStillMakesTheFooterBeforeItFurniture) {
    CQuilletView* view = Open("Body\nMore body\nWriter   [Page 1]\n\f\n");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDocument()->Pages().size(), 1u);
    EXPECT_EQ(LineStyles(view).substr(0, 3), "DDH");
}

TEST_F(ViewTest, PageBreakBeforeAnEmptyLastLineFormatsThatLineToo) {
    // The text ends with a line end, so the control has an empty line 7 after "Line 6".
    CQuilletView* view = Open(view_test::PlainLines(7, true));
    ASSERT_NE(view, nullptr);
    CQuilletDoc* doc = view->GetDocument();
    CRfcDocumentBuilder(doc->Rfc()).PageLines({6});
    doc->SetDisplayMode(DisplayMode::Original);
    EXPECT_EQ(LineStyles(view), "DDDDDHH-");
    // The format reaches to the end of the text.
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    EXPECT_EQ(Classify(end.charFormat()), 'H');
}

// The expected letter of every line of a generated RFC in the original mode.
std::string ExpectedOriginalStyles(const gui_test::RfcFixture& rfc) {
    std::string styles;
    const QStringList lines = gui_test::ShownLines(rfc.bytes);
    auto listed = [](const std::vector<uint32_t>& v, uint32_t n) {
        return std::find(v.begin(), v.end(), n) != v.end();
    };
    std::vector<uint32_t> headingLines;
    for (const gui_test::RfcHeading& h : rfc.headings)
        headingLines.push_back(h.line);
    for (uint32_t n = 0; n < static_cast<uint32_t>(lines.size()); ++n) {
        const bool furniture = listed(rfc.formFeedLines, n) || (n > 0 && listed(rfc.formFeedLines, n - 1)) ||
                               listed(rfc.formFeedLines, n + 1);
        if (lines[n].isEmpty())
            styles += '-';
        else if (furniture)
            styles += 'H';
        else if (listed(headingLines, n))
            styles += 'S';
        else
            styles += 'D';
    }
    return styles;
}

TEST_F(ViewTest, GeneratedRfcInBothModes) {
    gui_test::RfcShape shape;
    shape.pages = 4;
    shape.bodyLinesPerPage = 30;
    // Headings open every page's body.
    shape.headingEvery = 6;
    const gui_test::RfcFixture rfc = gui_test::MakeRfc(shape);
    CQuilletView* view = Open(rfc.bytes);
    ASSERT_NE(view, nullptr);
    CQuilletDoc* doc = view->GetDocument();
    ASSERT_EQ(doc->Rfc().PageLines(), rfc.formFeedLines);

    const std::string original = LineStyles(view);
    EXPECT_EQ(original, ExpectedOriginalStyles(rfc));
    EXPECT_NE(original.find('H'), std::string::npos);
    EXPECT_NE(original.find('S'), std::string::npos);

    doc->SetDisplayMode(DisplayMode::NoHeaderFooter);
    ASSERT_EQ(view->GetMode(), DisplayMode::NoHeaderFooter);
    // Without headers and footers: headings by their text, no line in the header and footer format.
    std::string expected;
    for (const QString& line : gui_test::ShownLines(doc->Rfc().NoHFBuffer())) {
        const bool heading =
            std::any_of(rfc.headings.begin(), rfc.headings.end(),
                        [&](const gui_test::RfcHeading& h) { return QString::fromLatin1(h.text) == line; });
        expected += line.isEmpty() ? '-' : heading ? 'S' : 'D';
    }
    const std::string noHF = LineStyles(view);
    EXPECT_EQ(noHF, expected);
    EXPECT_EQ(noHF.find('H'), std::string::npos);
    EXPECT_EQ(std::count(noHF.begin(), noHF.end(), 'S'), static_cast<long>(rfc.headings.size()));
}

TEST_F(ViewTest, FormatsAreReadAgainAtEachModeSwitch) {
    gui_test::RfcShape shape;
    shape.pages = 2;
    const gui_test::RfcFixture rfc = gui_test::MakeRfc(shape);
    CQuilletView* view = Open(rfc.bytes);
    ASSERT_NE(view, nullptr);
    const int headingLine = static_cast<int>(rfc.headings[1].line);
    auto headingColour = [&] {
        QTextCursor cursor(view->document()->findBlockByNumber(headingLine));
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat().foreground().color();
    };
    ASSERT_EQ(headingColour(), view_test::kSectionColour);

    const CHARFORMAT before = g_cfSection;
    g_cfSection.crTextColor = RGB(200, 10, 10);
    EXPECT_EQ(headingColour(), view_test::kSectionColour)
        << "an open text keeps its formats until it is laid out";
    view->GetDocument()->SetDisplayMode(DisplayMode::NoHeaderFooter);
    view->GetDocument()->SetDisplayMode(DisplayMode::Original);
    EXPECT_EQ(headingColour(), QColor(200, 10, 10));
    EXPECT_EQ(g_cfSection.crTextColor, RGB(200, 10, 10)) << "the view never changes the settings";
    g_cfSection = before;
}

} // namespace
