// The index follows the reader: as the text scrolls, the section tree of the mode marks the heading
// whose section holds the top line and the page tree the page, each brought into sight, and the
// status bar names the section; nothing is selected, recorded or scrolled in the text by it.
#include "gui_test_support.h"

#include "index_model.h"

#include <algorithm>

#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

using gui_test::AppTest;

class FollowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_rfc = gui_test::MakeRfc({6, 40, 8, true});
    }
    // The heading whose section holds the line, in the fixture's own terms: -1 before the first.
    int HeadingAt(uint32_t line) const {
        int found = -1;
        for (std::size_t i = 0; i < m_rfc.headings.size(); ++i)
            if (m_rfc.headings[i].line <= line)
                found = static_cast<int>(i);
        return found;
    }
    int PageAt(uint32_t line) const {
        int page = 1;
        for (int k = 2; k <= 6; ++k)
            if (m_rfc.PageStart(k) <= line)
                page = k;
        return page;
    }
    static void ScrollTo(CQuilletView* view, long line) {
        CRichEditCtrl& ctrl = view->GetRichEditCtrl();
        ctrl.LineScroll(line - ctrl.GetFirstVisibleLine());
    }
    static bool InSight(CIndexTree& tree, const QModelIndex& row) {
        return tree.viewport()->rect().intersects(tree.visualRect(row));
    }
    gui_test::RfcFixture m_rfc;
};

TEST_F(FollowTest, TheTreesMarkWhereTheReaderIsAndTheStatusBarNamesTheSection) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes)}));
    CChildFrame* frame = ActiveFrame();
    CQuilletView* view = ViewOf(frame);
    CIndexTree& sections = frame->m_wndSectionIndexBar.Tree();
    CIndexTree& pages = frame->m_wndPageIndexBar.Tree();
    ASSERT_TRUE(Main()->ExecuteCommand(ID_TOGGLE_PAGE_INDEX));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_TOGGLE_SECTION_INDEX));
    ASSERT_TRUE(frame->m_wndSectionIndexBar.IsWindowVisible());
    // A short tree, so that following has to scroll it.
    frame->resize(frame->width(), 260);
    QCoreApplication::processEvents();

    const uint32_t last = m_rfc.headings.back().line;
    const std::vector<uint32_t> tops = {
        0,    m_rfc.headings[0].line, m_rfc.headings[3].line + 2, m_rfc.formFeedLines[1] + 1, last - 1,
        last, m_rfc.headings[5].line};
    for (uint32_t asked : tops) {
        // Near the end the text stops short of the line asked for; the top line is what counts.
        ScrollTo(view, asked);
        const auto top = static_cast<uint32_t>(view->GetRichEditCtrl().GetFirstVisibleLine());
        SCOPED_TRACE(testing::Message() << "top line " << top);
        ASSERT_LE(top, asked);
        const int heading = HeadingAt(top);
        const QModelIndex mark = sections.Model().Mark();
        if (heading < 0) {
            EXPECT_FALSE(mark.isValid());
        } else {
            ASSERT_TRUE(mark.isValid());
            EXPECT_EQ(CIndexTree::GetItemData(mark), m_rfc.headings[static_cast<std::size_t>(heading)].line);
            EXPECT_TRUE(InSight(sections, mark));
        }
        const QModelIndex page = pages.Model().Mark();
        ASSERT_TRUE(page.isValid());
        EXPECT_EQ(CIndexTree::GetItemData(page), m_rfc.PageStart(PageAt(top)));
        EXPECT_EQ(pages.Model().Label(page), QStringLiteral("Page %1").arg(PageAt(top)));

        const QString wanted =
            heading < 0
                ? QString()
                : QString::fromLatin1(m_rfc.headings[static_cast<std::size_t>(heading)].text).simplified();
        EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->GetSectionPane()->toolTip() == wanted; }))
            << Main()->GetSectionPane()->toolTip().toStdString();
        // A mark, not a jump: nothing selected, nothing recorded, the text where the reader put it.
        EXPECT_TRUE(sections.selectionModel()->selectedIndexes().isEmpty());
        EXPECT_EQ(view->History().m_arHistory.size(), 1u);
        EXPECT_EQ(view->GetRichEditCtrl().GetFirstVisibleLine(), static_cast<long>(top));
    }
    // The keys scroll as well: the marks follow them too.
    ScrollTo(view, 0);
    view->setFocus();
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(view, Qt::Key_PageDown);
    const auto keyed = static_cast<uint32_t>(view->GetRichEditCtrl().GetFirstVisibleLine());
    ASSERT_GT(keyed, m_rfc.headings[1].line);
    ASSERT_TRUE(sections.Model().Mark().isValid());
    EXPECT_EQ(CIndexTree::GetItemData(sections.Model().Mark()),
              m_rfc.headings[static_cast<std::size_t>(HeadingAt(keyed))].line);
    EXPECT_EQ(CIndexTree::GetItemData(pages.Model().Mark()), m_rfc.PageStart(PageAt(keyed)));
    ScrollTo(view, m_rfc.headings[5].line);
    // A short heading shows whole.
    EXPECT_EQ(Main()->GetSectionPane()->text(), QStringLiteral("2.2. Topic 2.2"));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

// The trees out of sight are made only when they come into sight, and then show where the reader
// is: the page tree shown after a scroll marks the page at the top, and so does the section tree of
// the other mode after a switch.
TEST_F(FollowTest, TreesMadeLateMarkWhereTheReaderIs) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes)}));
    CChildFrame* frame = ActiveFrame();
    CQuilletView* view = ViewOf(frame);
    EXPECT_TRUE(frame->m_wndSectionIndexBar.HasTree());
    EXPECT_FALSE(frame->m_wndPageIndexBar.HasTree());
    EXPECT_FALSE(frame->m_wndSectionIndexBarNoHF.HasTree());

    const uint32_t asked = m_rfc.formFeedLines[2] + 3;
    ScrollTo(view, asked);
    const auto top = static_cast<uint32_t>(view->GetRichEditCtrl().GetFirstVisibleLine());
    ASSERT_TRUE(Main()->ExecuteCommand(ID_TOGGLE_PAGE_INDEX));
    ASSERT_TRUE(frame->m_wndPageIndexBar.HasTree());
    CIndexTree& pages = frame->m_wndPageIndexBar.Tree();
    EXPECT_EQ(pages.Model().rowCount(), 6);
    ASSERT_TRUE(pages.Model().Mark().isValid());
    EXPECT_EQ(CIndexTree::GetItemData(pages.Model().Mark()), m_rfc.PageStart(PageAt(top)));
    EXPECT_EQ(frame->m_wndPageIndexBar.widget(), &pages) << "the tree fills its bar";
    EXPECT_EQ(pages.GetView(), view);

    // The section tree of the text without furniture comes with the switch, marked at once.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_TOGGLE_SECTION_INDEX));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
    ASSERT_EQ(view->GetMode(), DisplayMode::NoHeaderFooter);
    ASSERT_TRUE(frame->m_wndSectionIndexBarNoHF.IsWindowVisible());
    ScrollTo(view, 30);
    CIndexTree& sections = frame->m_wndSectionIndexBarNoHF.Tree();
    const QModelIndex mark = sections.Model().Mark();
    ASSERT_TRUE(mark.isValid());
    const CQuilletDoc* doc = view->GetDocument();
    const RfcText text = doc->Text(DisplayMode::NoHeaderFooter);
    const auto at = static_cast<uint32_t>(view->GetRichEditCtrl().GetFirstVisibleLine());
    const auto heading = std::upper_bound(text.sectionLines.begin(), text.sectionLines.end(), at);
    ASSERT_NE(heading, text.sectionLines.begin());
    EXPECT_EQ(CIndexTree::GetItemData(mark), *(heading - 1));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

// Following opens the branch that holds the mark and closes it again when the mark leaves; a branch
// that the reader opened stays open.
TEST_F(FollowTest, BranchesOpenedForTheMarkCloseBehindItAndTheReadersOwnStay) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes)}));
    CChildFrame* frame = ActiveFrame();
    CQuilletView* view = ViewOf(frame);
    CIndexTree& tree = frame->m_wndSectionIndexBar.Tree();
    const auto row = [&](std::size_t heading) {
        return tree.Model().IndexOfLine(m_rfc.headings[heading].line);
    };
    // Headings 0, 3, 6 and 9 are sections with two topics each.
    for (std::size_t h : {0u, 3u, 6u, 9u})
        ASSERT_FALSE(tree.isExpanded(row(h))) << h;
    tree.expand(row(9));

    ScrollTo(view, m_rfc.headings[1].line);
    EXPECT_TRUE(tree.isExpanded(row(0)));
    ScrollTo(view, m_rfc.headings[4].line);
    EXPECT_FALSE(tree.isExpanded(row(0))) << "closed behind the mark";
    EXPECT_TRUE(tree.isExpanded(row(3)));
    ScrollTo(view, m_rfc.headings[10].line);
    EXPECT_FALSE(tree.isExpanded(row(3)));
    ScrollTo(view, m_rfc.headings[7].line);
    EXPECT_TRUE(tree.isExpanded(row(9))) << "the reader's own branch stays open";
    EXPECT_TRUE(tree.isExpanded(row(6)));
}

TEST_F(FollowTest, WithoutHeadersAndFootersTheOtherSectionTreeFollows) {
    StoreFlags(0, 0);
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc9999.txt"), m_rfc.bytes)}));
    CChildFrame* frame = ActiveFrame();
    CQuilletView* view = ViewOf(frame);
    ASSERT_EQ(view->GetMode(), DisplayMode::NoHeaderFooter);
    CIndexTree& sections = frame->m_wndSectionIndexBarNoHF.Tree();
    for (long top : {100L, 180L, 7L}) {
        SCOPED_TRACE(top);
        ScrollTo(view, top);
        const QModelIndex mark = sections.Model().Mark();
        ASSERT_TRUE(mark.isValid());
        // The marked heading is the nearest heading line at or above the top line of the shown text.
        const uint32_t line = CIndexTree::GetItemData(mark);
        ASSERT_LE(line, static_cast<uint32_t>(top));
        const QString label = sections.Model().Label(mark).trimmed();
        EXPECT_EQ(view->document()->findBlockByNumber(static_cast<int>(line)).text().trimmed(), label);
        for (uint32_t between = line + 1; between <= static_cast<uint32_t>(top); ++between) {
            const QString text = view->document()->findBlockByNumber(static_cast<int>(between)).text();
            for (const gui_test::RfcHeading& h : m_rfc.headings)
                EXPECT_NE(text, QString::fromLatin1(h.text)) << "a nearer heading on line " << between;
        }
    }
}

TEST_F(FollowTest, AHeadingWithMarkupIsNamedAsText) {
    const QByteArray heading = "1.  <b>Bold</b> &amp; <img src=x>";
    ASSERT_TRUE(Start({m_files.Write(QStringLiteral("rfc.txt"), heading + "\n   Text.\n")}));
    QLabel* pane = Main()->GetSectionPane();
    ASSERT_TRUE(gui_test::WaitFor([&] { return pane->text().startsWith(QStringLiteral("1.")); }))
        << pane->text().toStdString();
    EXPECT_EQ(pane->textFormat(), Qt::PlainText);
    const QString named = QString::fromLatin1(heading).simplified();
    EXPECT_EQ(pane->text(), named);
    QTextDocument tip;
    tip.setHtml(pane->toolTip());
    EXPECT_EQ(tip.toPlainText(), named);
}

} // namespace
