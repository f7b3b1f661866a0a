// The three index bars of a document window: what their trees hold, which of them is in sight in
// each mode, and how the toggles, "Hide the Tree", the close button and the mode switch move them.
#include "panes_fixture.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <map>

namespace {

using gui_test::AppTest;
using panes_test::Rows;
using panes_test::Shown;
using panes_test::TreeRow;

Shown BarsOf(CChildFrame* frame) {
    return Shown{frame->m_wndPageIndexBar.IsWindowVisible(),
                 frame->m_wndSectionIndexBarNoHF.IsWindowVisible(),
                 frame->m_wndSectionIndexBar.IsWindowVisible()};
}

class PanesTest : public AppTest {
protected:
    CChildFrame* StartWith(const QByteArray& bytes, int showOriginal = 1) {
        StoreFlags(showOriginal, 1);
        ForgetPlaces();
        const QString path = m_files.Write(QStringLiteral("rfc9999.txt"), bytes);
        if (!Start({path})) {
            ADD_FAILURE() << "start-up failed: " << m_messages.join('\n').toStdString();
            return nullptr;
        }
        return ActiveFrame();
    }
    void Trigger(UINT id) {
        QAction* action = Main()->GetAction(id);
        Main()->UpdateAllCommands();
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }
    // The View menu as it opens: check marks and states brought up to date.
    void OpenViewMenu() { ASSERT_NE(PrepareMenu(QStringLiteral("&View")), nullptr); }
};

TEST_F(PanesTest, TreesHoldTheIndexOfTheirTexts) {
    CChildFrame* frame = StartWith(panes_test::kSmallRfc);
    ASSERT_NE(frame, nullptr);
    const std::vector<TreeRow> sections = {
        {0, "1.  Introduction", 3}, {1, "1.1.  Scope", 5},     {1, "1.2.  Terms", 6},
        {0, "2.  Protocol", 14},    {1, "2.1.  Messages", 15}, {2, "2.1.1.  Header Fields", 16},
        {0, "3.  Security", 18},    {0, "10. Ten", 20},
    };
    EXPECT_EQ(Rows(frame->m_wndSectionIndexBar.Tree()), sections);

    // The furniture from line 7 to line 13 is gone from the other text: later lines move up by 7.
    std::vector<TreeRow> sectionsNoHF = sections;
    for (TreeRow& row : sectionsNoHF)
        if (row.line > 13)
            row.line -= 7;
    EXPECT_EQ(Rows(frame->m_wndSectionIndexBarNoHF.Tree()), sectionsNoHF);
    const QStringList noHFLines = gui_test::ShownLines(ViewOf(frame)->GetDocument()->Rfc().NoHFBuffer());
    for (const TreeRow& row : sectionsNoHF)
        EXPECT_EQ(noHFLines.at(row.line).toStdString(), row.text)
            << "an item's data is its line in its own text";

    EXPECT_EQ(Rows(frame->m_wndPageIndexBar.Tree()),
              (std::vector<TreeRow>{{0, "Page 1", 0}, {0, "Page 2", 12}}));

    CQuilletDoc* doc = ViewOf(frame)->GetDocument();
    EXPECT_EQ(doc->Rfc().PageLines(), (CDWordArray{11}));
    EXPECT_EQ(doc->Rfc().SectionLines(), (CDWordArray{3, 5, 6, 14, 15, 16, 18, 20}));
    EXPECT_EQ(doc->Rfc().SectionLinesNoHF(), (CDWordArray{3, 5, 6, 7, 8, 9, 11, 13}));
    // Heading labels keep their line end; the page labels have none.
    EXPECT_EQ(frame->m_wndSectionIndexBar.Tree().model()->index(0, 0).data().toString(),
              QStringLiteral("1.  Introduction\r\n"));
    EXPECT_EQ(frame->m_wndPageIndexBar.Tree().model()->index(1, 0).data().toString(),
              QStringLiteral("Page 2"));
}

TEST_F(PanesTest, ManyPagesListedFromTheLineAfterEachFormFeed) {
    gui_test::RfcShape shape;
    shape.pages = 14;
    const gui_test::RfcFixture rfc = gui_test::MakeRfc(shape);
    CChildFrame* frame = StartWith(rfc.bytes);
    ASSERT_NE(frame, nullptr);
    std::vector<TreeRow> pages;
    for (int k = 1; k <= shape.pages; ++k)
        pages.push_back(TreeRow{0, "Page " + std::to_string(k), rfc.PageStart(k)});
    EXPECT_EQ(Rows(frame->m_wndPageIndexBar.Tree()), pages);
    EXPECT_EQ(ViewOf(frame)->GetDocument()->Rfc().PageLines(), rfc.formFeedLines);
}

struct StartCase {
    int showOriginal;
    Shown shown;
    DisplayMode mode;
};

TEST_F(PanesTest, OnlyTheSectionIndexOfTheStartingModeIsInSight) {
    const StartCase cases[] = {
        {1, Shown{false, false, true}, DisplayMode::Original},
        {0, Shown{false, true, false}, DisplayMode::NoHeaderFooter},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.showOriginal);
        CChildFrame* frame = StartWith(panes_test::kSmallRfc, c.showOriginal);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(BarsOf(frame), c.shown);
        EXPECT_EQ(ViewOf(frame)->GetMode(), c.mode);
        // Only the bar in sight has made its tree.
        EXPECT_EQ((Shown{frame->m_wndPageIndexBar.HasTree(), frame->m_wndSectionIndexBarNoHF.HasTree(),
                         frame->m_wndSectionIndexBar.HasTree()}),
                  c.shown);
        // The hidden page index is filled all the same, once its tree is made.
        EXPECT_EQ(frame->m_wndPageIndexBar.Tree().model()->rowCount(), 2);
        Quit();
    }
}

TEST_F(PanesTest, BarsAreDockedLeftWithTheirTreesFillingThem) {
    CChildFrame* frame = StartWith(panes_test::kSmallRfc);
    ASSERT_NE(frame, nullptr);
    struct BarCase {
        CIndexBar* bar;
        const char* title;
    };
    const BarCase bars[] = {{&frame->m_wndPageIndexBar, "Page Index"},
                            {&frame->m_wndSectionIndexBarNoHF, "Section Index for No Header and Footer"},
                            {&frame->m_wndSectionIndexBar, "Section Index"}};
    for (const BarCase& c : bars) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.bar->windowTitle(), QString::fromUtf8(c.title)) << "the caption the reader sees";
        EXPECT_EQ(c.bar->widget(), &c.bar->Tree()) << "the tree fills its bar";
        EXPECT_EQ(frame->dockWidgetArea(c.bar), Qt::LeftDockWidgetArea);
        EXPECT_FALSE(c.bar->isFloating());
    }
    CIndexBar& shown = frame->m_wndSectionIndexBar;
    EXPECT_TRUE(gui_test::WaitFor([&] { return shown.width() == CSizingControlBar::kDefaultWidth; }))
        << shown.width();
    EXPECT_LT(shown.geometry().right(), ViewOf(frame)->mapTo(frame, QPoint(0, 0)).x());
}

struct ToggleStep {
    const char* name;
    UINT command;
    Shown shown;
    bool pageChecked;
    bool sectionChecked;
};

TEST_F(PanesTest, TogglesKeepAtMostOneTreeInSightAndTheirChecksFollowTheBars) {
    CChildFrame* frame = StartWith(panes_test::kSmallRfc);
    ASSERT_NE(frame, nullptr);
    OpenViewMenu();
    EXPECT_FALSE(Checked(ID_TOGGLE_PAGE_INDEX));
    EXPECT_TRUE(Checked(ID_TOGGLE_SECTION_INDEX));

    const ToggleStep steps[] = {
        {"show the page index: the section tree goes", ID_TOGGLE_PAGE_INDEX, Shown{true, false, false}, true,
         false},
        {"show the section tree: the page index goes", ID_TOGGLE_SECTION_INDEX, Shown{false, false, true},
         false, true},
        {"hide the section tree: nothing else comes", ID_TOGGLE_SECTION_INDEX, Shown{false, false, false},
         false, false},
        {"show the page index alone", ID_TOGGLE_PAGE_INDEX, Shown{true, false, false}, true, false},
        {"hide the page index: nothing else comes", ID_TOGGLE_PAGE_INDEX, Shown{false, false, false}, false,
         false},
        {"show the section tree again", ID_TOGGLE_SECTION_INDEX, Shown{false, false, true}, false, true},
    };
    for (const ToggleStep& step : steps) {
        SCOPED_TRACE(step.name);
        Trigger(step.command);
        EXPECT_EQ(BarsOf(frame), step.shown);
        OpenViewMenu();
        EXPECT_EQ(Checked(ID_TOGGLE_PAGE_INDEX), step.pageChecked);
        EXPECT_EQ(Checked(ID_TOGGLE_SECTION_INDEX), step.sectionChecked);
    }
}

TEST_F(PanesTest, TreeClosedByItsBarOrByHideTheTreeReadsUncheckedAndTogglesBack) {
    CChildFrame* frame = StartWith(panes_test::kSmallRfc);
    ASSERT_NE(frame, nullptr);
    CIndexBar& bar = frame->m_wndSectionIndexBar;

    auto* close = bar.findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(gui_test::WaitFor([&] { return !bar.IsWindowVisible(); }));
    OpenViewMenu();
    EXPECT_FALSE(Checked(ID_TOGGLE_SECTION_INDEX));
    Trigger(ID_TOGGLE_SECTION_INDEX);
    EXPECT_EQ(BarsOf(frame), (Shown{false, false, true}));

    // "Hide the Tree" from the tree's own menu hides only the bar that holds it.
    bar.Tree().setCurrentIndex(bar.Tree().model()->index(0, 0));
    std::unique_ptr<QMenu> menu(bar.Tree().CreateContextMenu(bar.Tree().GetSelectedItem()));
    ASSERT_NE(menu, nullptr);
    QAction* hide = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Hide the Tree"))
            hide = action;
    ASSERT_NE(hide, nullptr);
    hide->trigger();
    EXPECT_EQ(BarsOf(frame), (Shown{false, false, false}));
    OpenViewMenu();
    EXPECT_FALSE(Checked(ID_TOGGLE_SECTION_INDEX));
    Trigger(ID_TOGGLE_SECTION_INDEX);
    EXPECT_EQ(BarsOf(frame), (Shown{false, false, true}));
}

struct SwitchCase {
    const char* name;
    UINT before; // a toggle given before the switches, 0 for none
    Shown beforeSwitch;
    Shown afterSwitch;
    Shown afterSwitchBack;
};

TEST_F(PanesTest, ModeSwitchMovesTheSectionIndexOnlyWhenItIsInSight) {
    const SwitchCase cases[] = {
        {"section index in sight", 0, Shown{false, false, true}, Shown{false, true, false},
         Shown{false, false, true}},
        {"page index in sight: no tree after either switch", ID_TOGGLE_PAGE_INDEX, Shown{true, false, false},
         Shown{false, false, false}, Shown{false, false, false}},
        {"no tree in sight", ID_TOGGLE_SECTION_INDEX, Shown{false, false, false}, Shown{false, false, false},
         Shown{false, false, false}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        CChildFrame* frame = StartWith(panes_test::kSmallRfc);
        ASSERT_NE(frame, nullptr);
        if (c.before != 0)
            Trigger(c.before);
        EXPECT_EQ(BarsOf(frame), c.beforeSwitch);

        Trigger(ID_RESERVE_HEADER_FOOTER);
        EXPECT_EQ(ViewOf(frame)->GetMode(), DisplayMode::NoHeaderFooter);
        EXPECT_EQ(BarsOf(frame), c.afterSwitch);
        PrepareMenu(QStringLiteral("&Tools"));
        EXPECT_FALSE(Checked(ID_RESERVE_HEADER_FOOTER));
        EXPECT_FALSE(Main()->QueryCommand(ID_TOGGLE_PAGE_INDEX).m_bEnabled) << "no page index without pages";

        Trigger(ID_RESERVE_HEADER_FOOTER);
        EXPECT_EQ(ViewOf(frame)->GetMode(), DisplayMode::Original);
        EXPECT_EQ(BarsOf(frame), c.afterSwitchBack);
        PrepareMenu(QStringLiteral("&Tools"));
        EXPECT_TRUE(Checked(ID_RESERVE_HEADER_FOOTER));
        Quit();
    }
}

TEST_F(PanesTest, PageIndexToggleIsGreyedWithoutHeadersButItsCheckFollowsTheBar) {
    CChildFrame* frame = StartWith(panes_test::kSmallRfc, 0);
    ASSERT_NE(frame, nullptr);
    CCmdUI state = Main()->QueryCommand(ID_TOGGLE_PAGE_INDEX);
    EXPECT_FALSE(state.m_bEnabled);
    EXPECT_EQ(state.m_nCheck, 0);
    frame->m_wndPageIndexBar.ShowWindow(true);
    state = Main()->QueryCommand(ID_TOGGLE_PAGE_INDEX);
    EXPECT_FALSE(state.m_bEnabled);
    EXPECT_EQ(state.m_nCheck, 1);
    // Greyed, it cannot be carried out by its action either.
    Main()->GetAction(ID_TOGGLE_PAGE_INDEX)->setEnabled(true);
    Main()->GetAction(ID_TOGGLE_PAGE_INDEX)->trigger();
    EXPECT_TRUE(frame->m_wndPageIndexBar.IsWindowVisible());
}

// The label of the heading at the top of a window's view, as its own text holds it.
std::string TopLine(CChildFrame* frame) {
    CQuilletView* view = frame->GetQuilletView();
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    return view->document()->findBlockByNumber(ctrl.GetFirstVisibleLine()).text().toStdString();
}

TEST_F(PanesTest, EveryWindowOnADocumentShowsItsIndexAndFollowsTheModeSwitch) {
    gui_test::RfcShape shape;
    shape.pages = 8;
    const gui_test::RfcFixture rfc = gui_test::MakeRfc(shape);
    // A heading far enough down for the view to scroll to it, in either text.
    const gui_test::RfcHeading& target = rfc.headings[rfc.headings.size() / 2];
    CChildFrame* first = StartWith(rfc.bytes);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Frames().size() == 2 && ActiveFrame() != first; }));
    CChildFrame* second = ActiveFrame();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Template()->GetDocuments().size(), 1u);
    EXPECT_EQ(ViewOf(second)->GetDocument(), ViewOf(first)->GetDocument());

    // The new window opens as the first did: the document's index, one tree in sight.
    EXPECT_EQ(BarsOf(second), (Shown{false, false, true}));
    EXPECT_EQ(Rows(second->m_wndSectionIndexBar.Tree()), Rows(first->m_wndSectionIndexBar.Tree()));
    EXPECT_EQ(Rows(second->m_wndSectionIndexBarNoHF.Tree()), Rows(first->m_wndSectionIndexBarNoHF.Tree()));
    EXPECT_EQ(Rows(second->m_wndPageIndexBar.Tree()), Rows(first->m_wndPageIndexBar.Tree()));
    EXPECT_EQ(second->m_wndSectionIndexBar.Tree().GetView(), ViewOf(second));
    EXPECT_TRUE(gui_test::WaitFor([&] {
        return second->m_wndSectionIndexBar.width() == CSizingControlBar::kDefaultWidth;
    })) << "the tree in sight keeps its starting width, not the room of the bars that went";
    // Reading the index leaves the document's arrays as the load made them.
    EXPECT_EQ(ViewOf(first)->GetDocument()->Rfc().SectionLines().size(), rfc.headings.size());

    struct Step {
        const char* name;
        CChildFrame* commanding; // the window that switches the mode, null for none
        DisplayMode mode;
        Shown shown;
    };
    const Step steps[] = {
        {"starting mode", nullptr, DisplayMode::Original, Shown{false, false, true}},
        {"switched in the second window", second, DisplayMode::NoHeaderFooter, Shown{false, true, false}},
        {"switched back in the first window", first, DisplayMode::Original, Shown{false, false, true}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.commanding != nullptr) {
            step.commanding->MDIActivate();
            ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == step.commanding; }));
            Trigger(ID_RESERVE_HEADER_FOOTER);
        }
        for (CChildFrame* frame : {first, second}) {
            SCOPED_TRACE(frame == first ? "first window" : "second window");
            EXPECT_EQ(ViewOf(frame)->GetMode(), step.mode);
            EXPECT_EQ(BarsOf(frame), step.shown);
            // A jump from the tree in sight lands on the heading in this window's own text, and
            // only this window's view moves.
            CIndexTree& tree = step.mode == DisplayMode::Original ? frame->m_wndSectionIndexBar.Tree()
                                                                  : frame->m_wndSectionIndexBarNoHF.Tree();
            CChildFrame* other = frame == first ? second : first;
            const std::vector<uint32_t> otherHistory = ViewOf(other)->History().m_arHistory;
            tree.setCurrentIndex(panes_test::FindItem(tree, QString::fromLatin1(target.text)));
            EXPECT_EQ(TopLine(frame), target.text.toStdString());
            EXPECT_EQ(ViewOf(other)->History().m_arHistory, otherHistory);
            tree.setCurrentIndex(QModelIndex());
        }
    }
}

TEST_F(PanesTest, EmptyFileOpensWithThreeEmptyTreesAllShown) {
    CChildFrame* frame = StartWith(QByteArray());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(BarsOf(frame), (Shown{true, true, true}));
    for (CIndexBar* bar : {static_cast<CIndexBar*>(&frame->m_wndPageIndexBar),
                           static_cast<CIndexBar*>(&frame->m_wndSectionIndexBarNoHF),
                           static_cast<CIndexBar*>(&frame->m_wndSectionIndexBar)})
        EXPECT_EQ(bar->Tree().model()->rowCount(), 0);
    CQuilletDoc* doc = ViewOf(frame)->GetDocument();
    EXPECT_TRUE(doc->Rfc().PageLines().empty());
    EXPECT_TRUE(doc->Rfc().SectionLines().empty());
    EXPECT_TRUE(doc->Rfc().SectionLinesNoHF().empty());
    EXPECT_TRUE(ViewOf(frame)->document()->isEmpty());
}

// A text that leaves out the end of the file says so in one line above it, for the text of the mode
// shown: an LF file of the read limit reaches the text cap as its line ends double, while the text
// without its page furniture still holds every byte.
TEST_F(PanesTest, CutTextIsToldAboveTheText) {
    QByteArray page;
    for (int i = 0; i < 45; ++i)
        page += QByteArray(69, 'x') + '\n';
    page += "\n\n\nAuthor                     Informational                      [Page 9]\n\f\n"
            "RFC 9999                     A Long Text                        May 2024\n\n";
    QByteArray bytes;
    while (bytes.size() < qsizetype(RFC_READ_LIMIT))
        bytes += page;
    bytes.truncate(RFC_READ_LIMIT);
    CChildFrame* frame = StartWith(bytes);
    ASSERT_NE(frame, nullptr);
    QLabel* notice = frame->GetCutNotice();
    ASSERT_NE(notice, nullptr);
    const CQuilletDoc* doc = ViewOf(frame)->GetDocument();
    ASSERT_TRUE(doc->IsCut(DisplayMode::Original));
    ASSERT_FALSE(doc->IsCut(DisplayMode::NoHeaderFooter));
    const std::size_t shown = doc->ShownBytes(DisplayMode::Original);
    EXPECT_LT(shown, RFC_READ_LIMIT);
    EXPECT_EQ(notice->text(), QStringLiteral("Scrivolo shows the first %1 bytes of this file.")
                                  .arg(QLocale(QLocale::English).toString(qulonglong(shown))));
    EXPECT_TRUE(gui_test::WaitFor([&] { return notice->isVisible(); }));
    EXPECT_LE(notice->mapTo(frame, QPoint(0, notice->height())).y(),
              ViewOf(frame)->mapTo(frame, QPoint(0, 0)).y())
        << "the notice stands above the text";

    Trigger(ID_RESERVE_HEADER_FOOTER);
    EXPECT_FALSE(notice->isVisible()) << "the text without furniture holds the whole file";
    Trigger(ID_RESERVE_HEADER_FOOTER);
    EXPECT_TRUE(notice->isVisible());
}

TEST_F(PanesTest, WholeTextHasNoNotice) {
    CChildFrame* frame = StartWith(panes_test::kSmallRfc);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->GetCutNotice()->isVisible());
    EXPECT_FALSE(frame->GetCutNotice()->isVisibleTo(frame));
}

} // namespace

namespace {

struct EncodingCase {
    const char* name;
    QByteArray bytes;
    QString heading; // how the heading reads in both texts and both trees
};

// The view's line that holds the heading.
QString ViewLine(CQuilletView* view, uint32_t line) {
    return view->document()->findBlockByNumber(static_cast<int>(line)).text();
}

TEST_F(PanesTest, HeadingsReadAsTheTextDoesInBothModes) {
    // A page header with a Windows-1252 byte makes the file Windows-1252, though the text without
    // headers and footers and the heading alone are valid UTF-8.
    const QByteArray body = "1.  Caf\xc3\xa9 au lait\n   Text.\n\nWriter   [Page 1]\n\f\n";
    const EncodingCase cases[] = {
        {"Windows-1252 only in the furniture", body + "RFC 9999   Caf\xe9   May 2024\n\n2.  Next\n",
         QStringLiteral("1.  Caf\u00c3\u00a9 au lait")},
        {"UTF-8 throughout", body + "RFC 9999   Caf\xc3\xa9   May 2024\n\n2.  Next\n",
         QStringLiteral("1.  Caf\u00e9 au lait")},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        CChildFrame* frame = StartWith(c.bytes);
        ASSERT_NE(frame, nullptr);
        for (CIndexBar* bar : {static_cast<CIndexBar*>(&frame->m_wndSectionIndexBar),
                               static_cast<CIndexBar*>(&frame->m_wndSectionIndexBarNoHF)}) {
            const std::vector<TreeRow> rows = Rows(bar->Tree());
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(QString::fromStdString(rows.front().text), c.heading);
        }
        EXPECT_EQ(ViewLine(ViewOf(frame), 0), c.heading);
        Trigger(ID_RESERVE_HEADER_FOOTER);
        ASSERT_EQ(ViewOf(frame)->GetMode(), DisplayMode::NoHeaderFooter);
        EXPECT_EQ(ViewLine(ViewOf(frame), 0), c.heading);
        Quit();
    }
}

// Counts the paints of the text of every document view that reach more than a caret's width, and
// the paints of each index tree.
class TextPaintProbe : public QObject {
public:
    TextPaintProbe() { qApp->installEventFilter(this); }
    ~TextPaintProbe() override { qApp->removeEventFilter(this); }
    int paints = 0;
    std::map<const QWidget*, int> treePaints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* view = dynamic_cast<CQuilletView*>(watched->parent());
        if (view != nullptr && watched == view->viewport() &&
            static_cast<QPaintEvent*>(event)->rect().width() > 4)
            ++paints;
        if (auto* tree = dynamic_cast<CIndexTree*>(watched->parent());
            tree != nullptr && watched == tree->viewport())
            ++treePaints[tree];
        return false;
    }
};

// A document opened into the shown main window, with its tree and scroll bars appearing beside its
// text, has its text painted once, in its final state: the bars shown late do not paint it again.
TEST_F(PanesTest, AnOpenPaintsItsTextOnce) {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    StoreFlags(1, 1);
    ForgetPlaces();
    ASSERT_TRUE(Start());
    // The empty main window has settled before the open.
    for (int round = 0; round < 2; ++round) {
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        ASSERT_TRUE(gui_test::WaitFor([&] { return fired; }));
    }
    TextPaintProbe probe;
    CChildFrame* frame =
        OpenFixture(QStringLiteral("rfc9999.txt"), gui_test::MakeRfc({6, 40, 8, true}).bytes);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return probe.paints > 0; }));
    for (int round = 0; round < 3; ++round) {
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        ASSERT_TRUE(gui_test::WaitFor([&] { return fired; }));
    }
    EXPECT_TRUE(frame->m_wndSectionIndexBar.IsWindowVisible());
    EXPECT_TRUE(ViewOf(frame)->verticalScrollBar()->isVisible());
    EXPECT_EQ(probe.paints, 1);
    // The tree beside it too, its one column as wide as the tree shows, labels ending in its width.
    CIndexTree& tree = frame->m_wndSectionIndexBar.Tree();
    EXPECT_EQ(probe.treePaints[&tree], 1);
    EXPECT_EQ(tree.header()->sectionSize(0), tree.viewport()->width());
    // A wider pane widens the column with it.
    frame->m_wndSectionIndexBar.resize(frame->m_wndSectionIndexBar.width() + 60,
                                       frame->m_wndSectionIndexBar.height());
    ASSERT_TRUE(gui_test::WaitFor([&] { return tree.header()->sectionSize(0) == tree.viewport()->width(); }))
        << tree.header()->sectionSize(0) << " " << tree.viewport()->width();
    QApplication::setCursorFlashTime(flashTime);
}

} // namespace
