// View > "Full Contents": with it on, every window's section trees list the appendices and the
// unnumbered sections under the parents that their numbers give, the status bar names the appendix
// being read and the trees' mark follows into it; with it off, everything is as the section scan
// has it. The choice is stored, comes back at the next start, and the full contents are read only
// while it is on.
#include "config_dlg.h"
#include "core/contents_fixture.h"
#include "gui_test_support.h"
#include "index_model.h"
#include "panes/panes_fixture.h"
#include "quillet_doc.h"

#include <QCheckBox>
#include <QLabel>

namespace {

using contents_fixture::Section;
using gui_test::AppTest;
using panes_test::TreeRow;

const std::vector<Section> kSections = {
    {"", "Abstract"},           {"1", "Introduction"},        {"1.1", "Scope"},
    {"2", "Protocol"},          {"2.1", "Messages"},          {"A", "Collected Examples", 0, true},
    {"A.1", "Handshake"},       {"B", "Change Log", 0, true}, {"", "Acknowledgements"},
    {"", "Authors' Addresses"},
};
// The sections' depths in the full contents, as their numbers nest them.
const int kDepths[] = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0};
constexpr std::size_t kAppendixA = 5;
constexpr std::size_t kA1 = 6;
constexpr std::size_t kAppendixB = 7;

class FullContentsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        contents_fixture::Layout layout;
        layout.bodyLines = 14;
        m_doc = contents_fixture::Write(kSections, layout);
        StoreFlags(1, 0);
        ForgetPlaces();
    }
    QString Path() {
        return m_files.Write(QStringLiteral("rfc9999.txt"), QByteArray::fromStdString(m_doc.bytes));
    }

    // The tree of the full contents of the original text, row by row.
    std::vector<TreeRow> FullRows() const {
        std::vector<TreeRow> rows;
        for (std::size_t k = 0; k < kSections.size(); ++k)
            rows.push_back({kDepths[k], contents_fixture::Heading(kSections[k]), m_doc.headingLines[k]});
        return rows;
    }
    // The section scan's tree: the numbered headings nested by their levels.
    std::vector<TreeRow> SectionRows() const {
        std::vector<TreeRow> rows;
        for (std::size_t k : {1, 2, 3, 4})
            rows.push_back({kDepths[k], contents_fixture::Heading(kSections[k]), m_doc.headingLines[k]});
        return rows;
    }
    static void ScrollTo(CQuilletView* view, long line) {
        CRichEditCtrl& ctrl = view->GetRichEditCtrl();
        ctrl.LineScroll(line - ctrl.GetFirstVisibleLine());
    }
    static std::optional<uint32_t> MarkedLine(CIndexTree& tree) {
        const QModelIndex mark = tree.Model().Mark();
        return mark.isValid() ? std::optional<uint32_t>(CIndexTree::GetItemData(mark)) : std::nullopt;
    }
    bool SectionPaneSays(const QString& text) const {
        return gui_test::WaitFor([&] { return Main()->GetSectionPane()->toolTip() == text; });
    }
    static QAction* MenuItem(QMenu* menu, UINT id, CMainFrame* main) {
        QAction* action = main->GetAction(id);
        return menu != nullptr && menu->actions().contains(action) ? action : nullptr;
    }
    std::string StoredFlag() const {
        const QString config = QString::fromLatin1(PROFILE_CONFIG);
        const QString entry = QString::fromLatin1(ENTRY_FULL_CONTENTS);
        return CProfile::HasEntry(config, entry) ? std::to_string(CProfile::GetProfileInt(config, entry, 7))
                                                 : std::string("-");
    }

    contents_fixture::Document m_doc;
};

TEST_F(FullContentsTest, TheMenuItemTurnsItOnInEveryWindowAndOffAgain) {
    ASSERT_TRUE(Start({Path()}));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Frames().size() == 2; }));
    const auto* doc = dynamic_cast<const CQuilletDoc*>(ViewOf(ActiveFrame())->GetDocument());
    ASSERT_NE(doc, nullptr);
    for (CChildFrame* frame : Frames())
        EXPECT_EQ(panes_test::Rows(frame->m_wndSectionIndexBar.Tree()), SectionRows());
    EXPECT_FALSE(doc->Rfc().HasFullContents(DisplayMode::Original)) << "read only once asked for";

    QAction* full = MenuItem(PrepareMenu(QStringLiteral("&View")), ID_VIEW_FULL_CONTENTS, Main());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->text(), QStringLiteral("F&ull Contents"));
    EXPECT_TRUE(full->isCheckable());
    EXPECT_FALSE(full->isChecked());
    full->trigger();
    Main()->UpdateAllCommands();
    EXPECT_TRUE(full->isChecked());
    EXPECT_EQ(StoredFlag(), "1");

    CChildFrame* frame = ActiveFrame();
    CQuilletView* view = ViewOf(frame);
    for (CChildFrame* each : Frames())
        EXPECT_EQ(panes_test::Rows(each->m_wndSectionIndexBar.Tree()), FullRows());
    CIndexTree& tree = frame->m_wndSectionIndexBar.Tree();

    // Reading each appendix: the status bar names it and the tree marks it, inside its parent.
    struct Place {
        std::size_t section;
        int below; // lines below its heading
    };
    for (const Place& place : {Place{kAppendixA, 2}, Place{kA1, 1}, Place{kAppendixB, 3}, Place{0, 0}}) {
        const uint32_t heading = m_doc.headingLines[place.section];
        ScrollTo(view, heading + place.below);
        const auto top = static_cast<uint32_t>(view->GetRichEditCtrl().GetFirstVisibleLine());
        SCOPED_TRACE(testing::Message() << "top line " << top);
        ASSERT_GE(top, heading);
        ASSERT_LT(top, m_doc.headingLines[place.section + 1]);
        EXPECT_EQ(MarkedLine(tree), heading);
        const QModelIndex mark = tree.Model().Mark();
        if (kDepths[place.section] > 0) {
            EXPECT_EQ(tree.Model().LineOf(mark.parent()), m_doc.headingLines[place.section - 1]);
        }
        const QString label = QString::fromStdString(contents_fixture::Heading(kSections[place.section]));
        EXPECT_TRUE(SectionPaneSays(label.simplified())) << Main()->GetSectionPane()->toolTip().toStdString();
    }
    ScrollTo(view, m_doc.headingLines[kAppendixB] + 3);
    EXPECT_TRUE(SectionPaneSays(QStringLiteral("Appendix B. Change Log")));

    // Off: the trees, the mark and the status bar are the section scan's again, where the reader is.
    full->trigger();
    Main()->UpdateAllCommands();
    EXPECT_FALSE(full->isChecked());
    EXPECT_EQ(StoredFlag(), "0");
    for (CChildFrame* each : Frames())
        EXPECT_EQ(panes_test::Rows(each->m_wndSectionIndexBar.Tree()), SectionRows());
    EXPECT_EQ(MarkedLine(tree), m_doc.headingLines[4]);
    EXPECT_TRUE(SectionPaneSays(QStringLiteral("2.1. Messages")))
        << Main()->GetSectionPane()->toolTip().toStdString();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

// Stored on, the choice comes back at the next start: a document reads the full contents of both
// texts as it loads, and the tree of the text without furniture lists them as well.
TEST_F(FullContentsTest, StoredOnEachDocumentOpensWithTheFullContentsOfBothTexts) {
    CProfile::WriteProfileInt(QString::fromLatin1(PROFILE_CONFIG), QString::fromLatin1(ENTRY_FULL_CONTENTS),
                              1);
    ASSERT_TRUE(Start({Path()}));
    Main()->UpdateAllCommands();
    EXPECT_TRUE(Checked(ID_VIEW_FULL_CONTENTS));
    CChildFrame* frame = ActiveFrame();
    CQuilletView* view = ViewOf(frame);
    const auto* doc = dynamic_cast<const CQuilletDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->Rfc().HasFullContents(DisplayMode::Original));
    EXPECT_TRUE(doc->Rfc().HasFullContents(DisplayMode::NoHeaderFooter));
    EXPECT_EQ(panes_test::Rows(frame->m_wndSectionIndexBar.Tree()), FullRows());

    ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
    ASSERT_EQ(view->GetMode(), DisplayMode::NoHeaderFooter);
    ASSERT_TRUE(frame->m_wndSectionIndexBarNoHF.IsWindowVisible());
    const std::vector<TreeRow> rows = panes_test::Rows(frame->m_wndSectionIndexBarNoHF.Tree());
    ASSERT_EQ(rows.size(), kSections.size());
    const CShownHeadings shown = doc->ShownHeadings(DisplayMode::NoHeaderFooter);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].depth, kDepths[k]) << rows[k].text;
        EXPECT_EQ(rows[k].text, contents_fixture::Heading(kSections[k]));
        EXPECT_EQ(rows[k].line, shown.Line(k));
    }
    ScrollTo(view, shown.Line(kAppendixB) + 2);
    EXPECT_TRUE(SectionPaneSays(QStringLiteral("Appendix B. Change Log")));
    EXPECT_EQ(MarkedLine(frame->m_wndSectionIndexBarNoHF.Tree()), shown.Line(kAppendixB));
}

// Off, as a first start has it, a document never reads its full contents, however it is read.
TEST_F(FullContentsTest, OffTheFullContentsAreNeverRead) {
    ASSERT_TRUE(Start({Path()}));
    CChildFrame* frame = ActiveFrame();
    CQuilletView* view = ViewOf(frame);
    const auto* doc = dynamic_cast<const CQuilletDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(StoredFlag(), "-");
    ScrollTo(view, m_doc.headingLines[kAppendixB] + 3);
    EXPECT_TRUE(SectionPaneSays(QStringLiteral("2.1. Messages")));
    EXPECT_EQ(MarkedLine(frame->m_wndSectionIndexBar.Tree()), m_doc.headingLines[4]);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
    EXPECT_FALSE(doc->Rfc().HasFullContents(DisplayMode::Original));
    EXPECT_FALSE(doc->Rfc().HasFullContents(DisplayMode::NoHeaderFooter));
}

// The check box of the configuration dialog turns it on for the open windows at once.
TEST_F(FullContentsTest, TheConfigurationDialogTurnsItOnForTheOpenWindows) {
    ASSERT_TRUE(Start({Path()}));
    CChildFrame* frame = ActiveFrame();
    ASSERT_EQ(panes_test::Rows(frame->m_wndSectionIndexBar.Tree()), SectionRows());
    bool clicked = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto* dlg = dynamic_cast<CConfigDlg*>(QApplication::activeModalWidget());
        if (dlg == nullptr || clicked)
            return;
        clicked = true;
        auto* box = qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_FULL_CONTENTS));
        EXPECT_NE(box, nullptr);
        if (box != nullptr)
            box->setChecked(true);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dlg->GetDlgItem(IDOK)), Qt::LeftButton);
        if (dlg->isVisible())
            dlg->reject();
    });
    timer.start(10);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_CONFIGURATION));
    ASSERT_TRUE(clicked);
    EXPECT_EQ(g_bFullContents, 1);
    EXPECT_EQ(StoredFlag(), "1");
    EXPECT_EQ(panes_test::Rows(frame->m_wndSectionIndexBar.Tree()), FullRows());
}

} // namespace
