// Errata in the whole program: a list made here in the RFC Editor's form, kept in the library folder,
// read at start and shown in an RFC-shaped fixture: the bars and backgrounds on the lines each erratum
// corrects in both display modes, the tooltip, the panel that a click opens, rejected errata hidden
// until the reader asks for them, the notice bar's count and link, the section trees' flags, stepping
// with F8, printing and copying the published text, and File > Update Errata against a local server.
#include "gui_test_support.h"
#include "library/http_test_server.h"
#include "pdf_reader.h"

#include "errata_bar.h"
#include "index_model.h"
#include "library_settings.h"
#include "profile.h"
#include "reading_settings.h"
#include "rfc_errata.h"
#include "rfc_library.h"
#include "rfc_notice_bar.h"
#include "settings.h"

#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <set>

namespace {

// Two pages: the second erratum's text stands after the page break, so that its line differs
// between the printed text and the text without headers and footers.
const char* const kRfc = "Network Working Group                                          T. Tester\n"
                         "Request for Comments: 9999                                Scrivolo Tests\n"
                         "Category: Informational                                         May 2024\n"
                         "\n"
                         "                         A Test Document\n"
                         "\n"
                         "Abstract\n"
                         "\n"
                         "   This document tests the errata of the program.\n"
                         "\n"
                         "1.  Introduction\n"
                         "\n"
                         "   The first section mentions the hello message once.\n"
                         "\n"
                         "2.  Protocol\n"
                         "\n"
                         "   The sender MUST send the hello message before any other\n"
                         "   message, and the receiver MUST answer with its own hello\n"
                         "   message.\n"
                         "\n"
                         "\n"
                         "\n"
                         "Tester                        Informational                    [Page 1]\n"
                         "\f\n"
                         "RFC 9999                     A Test Document                   May 2024\n"
                         "\n"
                         "\n"
                         "   When the receiver accepts a segment it advances the window\n"
                         "   and sends an acknowledgment.\n"
                         "\n"
                         "2.1.  Details\n"
                         "\n"
                         "   The details are many and the first of them is here.\n"
                         "\n"
                         "Appendix A.  Extra Things\n"
                         "\n"
                         "   The appendix holds the extra text.\n";

// Pastes its arguments into the JSON as they are, so they must already be escaped: a line end is
// written \\r\\n in the source, which leaves the JSON escape in the list, and a bare quote would
// break it. Names and dates are the same for all errata, and the tests look for them in the
// tooltip and the panel.
QByteArray Erratum(int id, const char* rfc, const char* status, const char* type, const char* section,
                   const char* orig, const char* correct, const char* notes = "") {
    return QByteArray(R"({"errata_id": ")") + QByteArray::number(id) + R"(", "doc-id": ")" + rfc +
           R"(", "errata_status_code": ")" + status + R"(", "errata_type_code": ")" + type +
           R"(", "section": ")" + section + R"(", "orig_text": ")" + orig + R"(", "correct_text": ")" +
           correct + R"(", "notes": ")" + notes +
           R"(", "submit_date": "2020-01-02", "submitter_name": "Sam Submitter", "verifier_name": "Vera Verifier", "update_date": "2021-03-04"})";
}

// The list: one erratum of each status, one of another RFC, and markup in a submitter's words.
QByteArray List() {
    // Erratum 101 breaks its line after "advances" where the RFC breaks after "window", so it is
    // found only if line ends do not count. 104 quotes words that stand nowhere and must fall back
    // to its section. The text of 105 does occur in the fixture, so only its RFC number keeps it
    // out.
    return "[" +
           Erratum(101, "RFC9999", "Verified", "Technical", "2",
                   "When the receiver accepts a segment it advances\\r\\nthe window and sends an "
                   "acknowledgment.",
                   "When the receiver accepts a segment it MUST advance\\r\\nthe window.\\r\\nline 3\\r\\n"
                   "line 4\\r\\nline 5",
                   "<b>not bold</b> & <a href='x'>no link</a>") +
           "," +
           Erratum(102, "RFC9999", "Reported", "Editorial", "1",
                   "The first section mentions the hello message once.", "It mentions it twice.") +
           "," +
           Erratum(103, "RFC9999", "Rejected", "Technical", "2.1", "The details are many", "They are few.") +
           "," +
           Erratum(104, "RFC9999", "Held for Document Update", "Editorial", "Appendix A",
                   "words that the text does not hold", "Other words.") +
           "," +
           Erratum(105, "RFC1111", "Verified", "Technical", "1", "The first section", "Another RFC's.") + "]";
}

// Gives the program a library folder of its own and a local server as the source of errata. The
// usual path of a test is PutList, Start, OpenFixture and then a wait for the marks, all done by
// OpenWithErrata; the helpers after it read the view, the notice bar and the panel.
class ErrataTest : public gui_test::AppTest {
protected:
    // A failed ASSERT here keeps the test body from running. The folder and the address must be in
    // place before Start, since the list is read when the program starts.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(m_user.isValid() && m_server.Listen());
        CRfcLibrary::SetUserFolder(m_user.filePath(QStringLiteral("rfc")));
        CLibrarySettings library = CLibrarySettings::Load();
        library.errataUrl = m_server.BaseUrl() + QStringLiteral("errata.json");
        library.Store();
    }
    // The folder is static state that outlives the fixture, so it is reset for the tests that
    // follow, after the base class has finished with the program.
    void TearDown() override {
        AppTest::TearDown();
        CRfcLibrary::SetUserFolder(QString());
    }
    // Replaces the whole file, which is closed when the function returns. A failed ASSERT leaves
    // only this helper, not the test that called it.
    static void PutList(const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(CRfcErrata::ListPath()).absolutePath());
        QFile file(CRfcErrata::ListPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both give an empty array.
    static QByteArray StoredList() {
        QFile file(CRfcErrata::ListPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Starts with the list in the library and opens the fixture; its view once the marks are there.
    CQuilletView* OpenWithErrata(int expectedMarks = 3) {
        // The list must be on disk before Start. The default of 3 marks stands for 101, 102 and
        // 104: 103 is rejected and hidden, 105 belongs to another RFC. Every failure, including
        // marks that do not come in time, gives null, so callers must check the result before they
        // use it.
        PutList(List());
        if (!Start())
            return nullptr;
        CChildFrame* frame = OpenFixture(QStringLiteral("rfc9999.txt"), kRfc);
        if (frame == nullptr)
            return nullptr;
        CQuilletView* view = ViewOf(frame);
        if (!gui_test::WaitFor([&] { return view->Errata().Marks().size() == std::size_t(expectedMarks); }))
            return nullptr;
        return view;
    }
    // The result points into the view's own list of marks. Fetch it again after anything that
    // replaces them, such as SetMarks or the command for rejected errata; null means that the
    // erratum is not shown.
    static const ErratumMark* MarkOf(const CQuilletView* view, uint64_t id) {
        for (const ErratumMark& mark : view->Errata().Marks())
            if (mark.id == id)
                return &mark;
        return nullptr;
    }
    // A set, so that comparisons do not depend on the order of the marks.
    static std::set<uint64_t> Ids(const CQuilletView* view) {
        std::set<uint64_t> ids;
        for (const ErratumMark& mark : view->Errata().Marks())
            ids.insert(mark.id);
        return ids;
    }
    // The line is a block number in the text shown now, so a line taken for one display mode must
    // not be looked up in the other.
    static QString Block(const CQuilletView* view, uint32_t line) {
        return view->document()->findBlockByNumber(static_cast<int>(line)).text();
    }
    // Null when the frame has no such bar, which is what a document without notices is expected to
    // give.
    static CRfcNoticeBar* NoticeBar(CChildFrame* frame) {
        return dynamic_cast<CRfcNoticeBar*>(frame->GetTopBar(QLatin1String(CRfcNoticeBar::OBJECT_NAME)));
    }
    CRfcErrata* Errata() { return m_app->RfcErrata(); }
    // Empty as long as the panel has not been created, so that a wait can poll it from the start.
    QString PanelText() {
        CErrataBar* bar = Errata()->Bar();
        return bar != nullptr ? bar->Browser()->toPlainText() : QString();
    }

    QTemporaryDir m_user;
    http_test::CTestHttpServer m_server;
};

// What the test expects of one mark. The line is known by its text and not by a number, because
// the number differs between the display modes.
struct PlacedCase {
    uint64_t id;
    const char* firstLine; // the start of the first marked line, in either text
    uint32_t lines;
    bool technical;
};

// 101 covers two lines, as its sentence runs from "When the receiver" to "acknowledgment." on the
// next line. The technical flag picks the colour that its bar must have.
const PlacedCase kPlaced[] = {
    {101, "   When the receiver accepts a segment", 2, true},
    {102, "   The first section mentions", 1, false},
    {104, "Appendix A.  Extra Things", 1, false}, // not found: at its appendix's heading
};

TEST_F(ErrataTest, MarksTheLinesEachErratumCorrectsInBothModes) {
    // The colours as the configuration dialog stores them.
    CProfile::WriteProfileInt(QString::fromLatin1(PROFILE_CONFIG),
                              QString::fromLatin1(ENTRY_ERRATA_TECHNICAL_COLOR), RGB(200, 0, 0));
    // Both colours are stored before Start, and are unlike each other, so that a bar drawn in the
    // wrong one is noticed.
    CProfile::WriteProfileInt(QString::fromLatin1(PROFILE_CONFIG),
                              QString::fromLatin1(ENTRY_ERRATA_EDITORIAL_COLOR), RGB(0, 0, 200));
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Ids(view), (std::set<uint64_t>{101, 102, 104})) << "the rejected one and another RFC's are not";
    // The list of modes is built before the first pass: first the mode in use, then the other one.
    // The command only toggles, so it runs just when the mode differs, which is once in the whole
    // loop.
    for (DisplayMode mode :
         {view->GetMode(),
          view->GetMode() == DisplayMode::Original ? DisplayMode::NoHeaderFooter : DisplayMode::Original}) {
        if (view->GetMode() != mode) {
            ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
        }
        ASSERT_EQ(view->GetMode(), mode);
        const QList<MarginMark>& bars = view->MarginMarks();
        ASSERT_EQ(bars.size(), 3);
        for (const PlacedCase& c : kPlaced) {
            SCOPED_TRACE(testing::Message() << "erratum " << c.id << " mode " << static_cast<int>(mode));
            const ErratumMark* mark = MarkOf(view, c.id);
            ASSERT_NE(mark, nullptr);
            EXPECT_TRUE(Block(view, mark->Line(mode)).startsWith(QLatin1String(c.firstLine)))
                << Block(view, mark->Line(mode)).toStdString();
            EXPECT_EQ(mark->Lines(mode), c.lines);
            // A bar carries no erratum number, so it is recognised by its first block. This works
            // because no two of the three marks start on the same line.
            const auto bar = std::find_if(bars.begin(), bars.end(), [&](const MarginMark& m) {
                return m.nFirstBlock == static_cast<int>(mark->Line(mode));
            });
            ASSERT_NE(bar, bars.end());
            EXPECT_EQ(bar->nBlocks, static_cast<int>(c.lines));
            EXPECT_EQ(bar->color, c.technical ? QColor(200, 0, 0) : QColor(0, 0, 200));
            // Every marked line, and no other, has its soft background.
            for (uint32_t n = mark->Line(mode); n < mark->Line(mode) + c.lines; ++n)
                EXPECT_FALSE(view->Errata().MarksAtLine(n).empty()) << n;
        }
        EXPECT_TRUE(view->Errata().MarksAtLine(0).empty());
        // 2 lines for 101 and 1 each for 102 and 104 make 4. The loop that follows checks the
        // other direction, that no background lies on a line without a mark.
        EXPECT_EQ(view->Highlights(HighlightLayer::Errata).size(), 4) << "one background per marked line";
        for (const QTextEdit::ExtraSelection& s : view->Highlights(HighlightLayer::Errata))
            EXPECT_FALSE(view->Errata().MarksAtLine(static_cast<uint32_t>(s.cursor.blockNumber())).empty());
        EXPECT_TRUE(view->MarginWidget()->isVisible());
    }
    const ErratumMark* second = MarkOf(view, 101);
    EXPECT_GT(second->Line(DisplayMode::Original), second->Line(DisplayMode::NoHeaderFooter))
        << "the page furniture before it counts in the printed text only";

    // The dark page keeps the bars' contrast with colours of its own.
    CQuilletView::SetDarkBackgroundOfAllViews(true);
    ASSERT_TRUE(gui_test::WaitFor([&] { return view->MarginMarks().size() == 3; }));
    // The expected colour is computed with the function that also darkens the text colours, so the
    // test holds whatever shade it returns for RGB(200, 0, 0).
    const COLORREF dark = DarkTextColor(RGB(200, 0, 0));
    const QColor darkBar(GetRValue(dark), GetGValue(dark), GetBValue(dark));
    const ErratumMark* technical = MarkOf(view, 101);
    for (const MarginMark& bar : view->MarginMarks())
        if (bar.nFirstBlock == static_cast<int>(technical->Line(view->GetMode()))) {
            EXPECT_EQ(bar.color, darkBar);
        }
    // The switch is static and covers all views, so it is turned off again before the test ends.
    CQuilletView::SetDarkBackgroundOfAllViews(false);
}

TEST_F(ErrataTest, TooltipAndClickShowTheErratumAsText) {
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    const ErratumMark* mark = MarkOf(view, 101);
    const uint32_t line = mark->Line(view->GetMode());
    // The correction has five lines. The tooltip gives four of them and puts "..." for the rest,
    // and the \r\n of the list has become a plain line end.
    EXPECT_EQ(view->Errata().ToolTipAtLine(line),
              QStringLiteral("Erratum 101: Verified, Technical, reported 2020-01-02\nIt should say:\n"
                             "When the receiver accepts a segment it MUST advance\nthe window.\nline 3\n"
                             "line 4\n..."));
    EXPECT_EQ(view->Errata().ToolTipAtLine(0), QString());
    // A headline, "It should say:", four lines of text and the "..." make 7 lines, hence 6 line
    // ends. Erratum 101 is at the front because it comes first in the list.
    EXPECT_EQ(CRfcErrata::ToolTip(*Errata()->ErrataOf(9999, false).front()).count(u'\n'), 6);

    // A click on the line (not a drag, not on a reference) opens the panel.
    ASSERT_EQ(Errata()->Bar(), nullptr);
    // The line must be scrolled into sight first, since the box gives the place of the click
    // within the viewport. The x of 20 pixels from the right edge keeps the click clear of the
    // short line's text.
    view->GoToLine(line, LineJump::ToReference);
    const QRectF box = view->BlockBox(view->document()->findBlockByNumber(static_cast<int>(line)));
    const QPoint at(view->viewport()->width() - 20, static_cast<int>(box.center().y()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(
        gui_test::WaitFor([&] { return Errata()->Bar() != nullptr && Errata()->Bar()->isVisible(); }));
    const QString text = PanelText();
    for (const char* field :
         {"Erratum 101", "Verified", "Technical", "Sam Submitter", "Vera Verifier", "2020-01-02",
          "2021-03-04", "When the receiver accepts a segment it advances", "it MUST advance",
          "<b>not bold</b> & <a href='x'>no link</a>", "https://www.rfc-editor.org/errata/eid101"})
        EXPECT_TRUE(text.contains(QLatin1String(field))) << field << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Erratum 102")));
    // The submitter's markup stays text: the only link is the erratum's page.
    const QString html = Errata()->Bar()->Browser()->toHtml();
    // In the HTML the submitter's tags appear escaped, so his "<a href" does not count; a second
    // match would mean that his words had been taken as markup.
    EXPECT_EQ(html.count(QLatin1String("<a href")), 1) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("<b>not bold")));

    // The bar in the margin opens it too, and the context menu's Show Erratum.
    const ErratumMark* other = MarkOf(view, 102);
    view->GoToLine(other->Line(view->GetMode()), LineJump::ToReference);
    const QRectF otherBox =
        view->BlockBox(view->document()->findBlockByNumber(static_cast<int>(other->Line(view->GetMode()))));
    // The y comes from the view's box, as the margin runs beside the text at the same height; the
    // x of 3 lies just inside its left edge.
    QTest::mouseClick(view->MarginWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(3, static_cast<int>(otherBox.center().y())));
    ASSERT_TRUE(gui_test::WaitFor([&] { return PanelText().contains(QLatin1String("Erratum 102")); }));
    // The panel replaces what it showed and does not add to it.
    EXPECT_FALSE(PanelText().contains(QLatin1String("Erratum 101")));

    QTextCursor cursor = view->textCursor();
    // The command goes by the caret's line. The panel shows 102 at this point, so finding 101 in
    // it proves that the command did the change.
    cursor.setPosition(view->document()->findBlockByNumber(static_cast<int>(line)).position());
    view->setTextCursor(cursor);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_SHOW_ERRATUM));
    EXPECT_TRUE(PanelText().contains(QLatin1String("Erratum 101")));
    cursor.setPosition(0);
    view->setTextCursor(cursor);
    // Whether the action is enabled is worked out on an update, so one is forced after the caret
    // moves to the first line.
    Main()->UpdateAllCommands();
    EXPECT_FALSE(Main()->GetAction(ID_SHOW_ERRATUM)->isEnabled()) << "no erratum on the first line";
}

TEST_F(ErrataTest, RejectedErrataShowOnlyWhenAskedAndTheChoiceIsStored) {
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    CChildFrame* frame = ActiveFrame();
    EXPECT_EQ(MarkOf(view, 103), nullptr);
    // The label holds the summary, then a dash and the link. The section call cuts off all from
    // the dash on, so that only the counts are compared.
    EXPECT_EQ(NoticeBar(frame)->GetErrataLabel()->text().section(QStringLiteral(" &mdash;"), 0, 0),
              QStringLiteral("1 verified erratum, 1 reported, 1 held for document update"));
    // Preparing the menu refreshes its check marks, which would otherwise still show the state
    // before the last command.
    PrepareMenu(QStringLiteral("&View"));
    EXPECT_FALSE(Checked(ID_VIEW_SHOW_REJECTED_ERRATA));

    ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_SHOW_REJECTED_ERRATA));
    // The marks are expected right after the command, without a wait, and the mark is looked up
    // anew because the list has changed.
    ASSERT_NE(MarkOf(view, 103), nullptr);
    EXPECT_TRUE(
        Block(view, MarkOf(view, 103)->Line(view->GetMode())).startsWith(QLatin1String("   The details")));
    EXPECT_TRUE(NoticeBar(frame)->GetErrataLabel()->text().contains(QLatin1String("1 rejected")));
    PrepareMenu(QStringLiteral("&View"));
    EXPECT_TRUE(Checked(ID_VIEW_SHOW_REJECTED_ERRATA));
    EXPECT_TRUE(CLibrarySettings::ShowRejectedErrata()) << "stored for the user";

    ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_SHOW_REJECTED_ERRATA));
    EXPECT_EQ(MarkOf(view, 103), nullptr);
    EXPECT_FALSE(CLibrarySettings::ShowRejectedErrata());
}

TEST_F(ErrataTest, NoticeBarCountsThemAndItsLinkListsThemAll) {
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    CRfcNoticeBar* bar = NoticeBar(ActiveFrame());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->GetErrataLabel()->isVisible());
    EXPECT_FALSE(bar->GetObsoletedLabel()->isVisible()) << "no index, no obsoleting RFCs";
    // Sends the signal that a click on the link would send, so the test need not find the link's
    // place within the label.
    emit bar->GetErrataLabel()->linkActivated(QStringLiteral("errata"));
    ASSERT_NE(Errata()->Bar(), nullptr);
    const QString text = PanelText();
    // The link lists the errata that the view shows: the rejected 103 and the other RFC's 105 stay
    // out.
    for (const char* id : {"Erratum 101", "Erratum 102", "Erratum 104"})
        EXPECT_TRUE(text.contains(QLatin1String(id))) << id;
    EXPECT_FALSE(text.contains(QLatin1String("Erratum 103")));
    EXPECT_FALSE(text.contains(QLatin1String("Erratum 105")));

    // The summary's words, case by case.
    struct SummaryCase {
        std::vector<const char*> statuses;
        const char* summary;
    };
    // The first status named carries the noun, "erratum" for 1 and "errata" for more, and the
    // later ones give just their number. The last case lists Rejected before Verified and still
    // expects verified first, so the order is fixed and does not follow the input.
    const SummaryCase cases[] = {
        {{}, ""},
        {{"Verified"}, "1 verified erratum"},
        {{"Verified", "Verified", "Verified", "Reported", "Reported"}, "3 verified errata, 2 reported"},
        {{"Reported", "Held for Document Update", "Held for Document Update"},
         "1 reported erratum, 2 held for document update"},
        {{"Rejected", "Verified"}, "1 verified erratum, 1 rejected"},
    };
    for (const SummaryCase& c : cases) {
        // The leading :: is needed because the function Erratum in this namespace hides the type
        // of that name. The vector gets its full size at once, so the pointers to its elements
        // stay valid while the loop collects them.
        std::vector<::Erratum> errata(c.statuses.size());
        std::vector<const ::Erratum*> pointers;
        for (std::size_t i = 0; i < errata.size(); ++i) {
            errata[i].status = c.statuses[i];
            pointers.push_back(&errata[i]);
        }
        EXPECT_EQ(CRfcErrata::Summary(pointers), QLatin1String(c.summary));
    }
}

TEST_F(ErrataTest, SectionTreesFlagTheSectionsWithErrata) {
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    CChildFrame* frame = ActiveFrame();
    // Gives the labels of the flagged rows in the order of the contents, a parent before its
    // children, and checks the tooltip of each on the way.
    const auto flaggedRows = [](CIndexBar& bar) {
        CIndexModel& model = bar.Tree().Model();
        QStringList flagged;
        // A std::function and not auto, because the lambda calls itself by name.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex index = model.index(row, 0, parent);
                if (model.data(index, CIndexModel::FlaggedRole).toBool()) {
                    flagged << model.Label(index).trimmed();
                    EXPECT_TRUE(model.data(index, Qt::ToolTipRole)
                                    .toString()
                                    .contains(QLatin1String("This section has errata.")));
                }
                // Descends whether or not the row is flagged, so a flag on a child is found under
                // an unflagged parent too.
                walk(index);
            }
        };
        walk(QModelIndex());
        return flagged;
    };
    // The section scan has no row of the appendix: its erratum falls under the section before it.
    // Not the rejected erratum of 2.1 alone would flag that row: it is the appendix's.
    for (CIndexBar* bar : {static_cast<CIndexBar*>(&frame->m_wndSectionIndexBar),
                           static_cast<CIndexBar*>(&frame->m_wndSectionIndexBarNoHF)})
        EXPECT_EQ(flaggedRows(*bar),
                  (QStringList{QStringLiteral("1.  Introduction"), QStringLiteral("2.  Protocol"),
                               QStringLiteral("2.1.  Details")}));
    // With the full contents the appendix has a row of its own and takes over the flag of 104.
    // Section 2.1 then loses its flag, as its own erratum 103 is rejected and hidden.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_FULL_CONTENTS));
    for (CIndexBar* bar : {static_cast<CIndexBar*>(&frame->m_wndSectionIndexBar),
                           static_cast<CIndexBar*>(&frame->m_wndSectionIndexBarNoHF)})
        EXPECT_EQ(flaggedRows(*bar),
                  (QStringList{QStringLiteral("1.  Introduction"), QStringLiteral("2.  Protocol"),
                               QStringLiteral("Appendix A.  Extra Things")}));
    // The command toggles, so a second run puts the contents back as they were.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_VIEW_FULL_CONTENTS));
}

TEST_F(ErrataTest, F8AndShiftF8StepFromErratumToErratumAsRecordedJumps) {
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    // The whole list of shortcuts is compared, so an additional key on either command would fail
    // as well.
    EXPECT_EQ(Main()->GetAction(ID_NEXT_ERRATUM)->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::Key_F8)});
    EXPECT_EQ(Main()->GetAction(ID_PREVIOUS_ERRATUM)->shortcuts(),
              QList<QKeySequence>{QKeySequence(Qt::SHIFT | Qt::Key_F8)});
    std::vector<uint32_t> starts;
    for (const ErratumMark& mark : view->Errata().Marks())
        starts.push_back(mark.Line(view->GetMode()));
    // The commands go by position in the text, so the expected stops are sorted by line and not
    // taken in the order of the marks.
    std::sort(starts.begin(), starts.end());
    const auto caretLine = [&] { return static_cast<uint32_t>(view->textCursor().blockNumber()); };
    const std::size_t history = view->History().m_arHistory.size();
    // The caret starts at the top, before the first erratum, so three steps reach the three starts
    // in turn and add three entries to the history.
    for (uint32_t start : starts) {
        ASSERT_TRUE(Main()->ExecuteCommand(ID_NEXT_ERRATUM));
        EXPECT_EQ(caretLine(), start);
    }
    EXPECT_EQ(view->History().m_arHistory.size(), history + starts.size()) << "each step recorded";
    // A step past the end leaves the caret where it is and says so in the status bar; it does not
    // wrap round to the first erratum.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_NEXT_ERRATUM));
    EXPECT_EQ(caretLine(), starts.back()) << "nothing after the last";
    EXPECT_EQ(Main()->statusBar()->currentMessage(), QStringLiteral("No erratum after this line."));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_PREVIOUS_ERRATUM));
    // From the last of the three starts, one step back leads to starts[1], which is where the key
    // presses below begin.
    EXPECT_EQ(caretLine(), starts[starts.size() - 2]);
    // The keys themselves, in the active window.
    ASSERT_TRUE(Activate());
    view->setFocus();
    // A disabled action does not answer its shortcut, so the keys have to wait until the command
    // is enabled. The window must be active and the view focused for the same reason.
    ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetAction(ID_PREVIOUS_ERRATUM)->isEnabled(); }));
    // From starts[1], Shift+F8 goes back to the first start and F8 returns to starts[1].
    QTest::keyClick(view, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_TRUE(gui_test::WaitFor([&] { return caretLine() == starts.front(); }));
    QTest::keyClick(view, Qt::Key_F8);
    EXPECT_TRUE(gui_test::WaitFor([&] { return caretLine() == starts[1]; }));
}

TEST_F(ErrataTest, PrintingAndCopyingGiveThePublishedText) {
    if (!print_test::PdfToolsPresent())
        GTEST_SKIP() << "pdftotext is needed to read the printed file back";
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    // Prints the view as it stands to a PDF file and returns its path. It uses EXPECT because an
    // ASSERT cannot stand in a function that returns a value.
    const auto print = [&](const QString& name) {
        const QString path = m_files.Path(name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        EXPECT_TRUE(view->OnPrint(printer));
        return path;
    };
    const QString marked = print(QStringLiteral("marked.pdf"));
    // A copy, because the next line empties the view's list; the marks are put back from it before
    // the copying is tested.
    const std::vector<ErratumMark> marks = view->Errata().Marks();
    view->Errata().SetMarks({});
    ASSERT_TRUE(view->MarginMarks().isEmpty());
    const QString plain = print(QStringLiteral("plain.pdf"));
    const QByteArray markedText =
        print_test::RunTool(QStringLiteral("pdftotext"), {marked, QStringLiteral("-")});
    // Without this check two failed runs of the tool, both with empty output, would compare as
    // equal. The same goes for the pixels below.
    EXPECT_FALSE(markedText.isEmpty());
    EXPECT_EQ(markedText, print_test::RunTool(QStringLiteral("pdftotext"), {plain, QStringLiteral("-")}));
    // Not a colour of the marks on the sheets either: the pages draw alike.
    const QByteArray markedPixels =
        print_test::RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), marked});
    EXPECT_FALSE(markedPixels.isEmpty());
    EXPECT_EQ(markedPixels, print_test::RunTool(QStringLiteral("pdftoppm"),
                                                {QStringLiteral("-r"), QStringLiteral("30"), plain}));

    view->Errata().SetMarks(marks);
    // Looked up after the marks are back, since the pointer would not survive SetMarks.
    const ErratumMark* mark = MarkOf(view, 101);
    const QTextBlock first =
        view->document()->findBlockByNumber(static_cast<int>(mark->Line(view->GetMode())));
    QTextCursor cursor(first);
    // Selects from the start of the first marked line to the end of the second. A block's length
    // counts its separator, so 1 is taken off to leave the last line end out.
    cursor.setPosition(first.next().position() + first.next().length() - 1, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_EDIT_COPY));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("   When the receiver accepts a segment it advances the window\n"
                             "   and sends an acknowledgment."));
}

// The message comes at the start of the program. Opening an RFC afterwards must not bring it a
// second time, and the document opens without marks or a notice bar.
TEST_F(ErrataTest, AListThatCannotBeReadIsSaidOnce) {
    PutList("this is not JSON at all");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(gui_test::WaitFor([&] { return !m_messages.isEmpty(); }));
    CChildFrame* frame = OpenFixture(QStringLiteral("rfc9999.txt"), kRfc);
    ASSERT_NE(frame, nullptr);
    // Lets a message that is still queued come up before they are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    EXPECT_TRUE(m_messages.front().startsWith(QStringLiteral("The errata list ")))
        << m_messages.front().toStdString();
    EXPECT_TRUE(m_messages.front().contains(QLatin1String("cannot be read")));
    EXPECT_TRUE(ViewOf(frame)->Errata().Marks().empty());
    EXPECT_EQ(NoticeBar(frame), nullptr);
}

TEST_F(ErrataTest, UpdateErrataSavesAWholeListAndReadsItAgain) {
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    const QByteArray update =
        "[" + Erratum(201, "RFC9999", "Verified", "Editorial", "2.1", "The details are many", "Fewer.") + "]";
    // The new list shares no erratum with the old one, so the marks can become exactly 201 only if
    // the saved list has been read again and the old entries dropped.
    m_server.Set(QStringLiteral("/errata.json"), {200, update});
    ASSERT_TRUE(Main()->ExecuteCommand(ID_UPDATE_ERRATA));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Ids(view) == std::set<uint64_t>{201}; }, 15000));
    // The file must hold the server's bytes unchanged, and a single request must have been enough.
    EXPECT_EQ(StoredList(), update);
    EXPECT_EQ(m_server.Requests(), QStringList{QStringLiteral("/errata.json")});
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    EXPECT_EQ(NoticeBar(ActiveFrame())->GetErrataLabel()->text().section(QStringLiteral(" &mdash;"), 0, 0),
              QStringLiteral("1 verified erratum"));
}

// One answer of the server that must not replace the list. The name becomes part of the test's
// name, so it has to be unique and made of letters and digits.
struct BadListCase {
    const char* name;
    http_test::Response response;
};

// Inherits the whole fixture, so each bad answer meets a program that already has a good list and
// shows its marks.
class ErrataUpdateRefusedTest : public ErrataTest, public testing::WithParamInterface<BadListCase> {};

TEST_P(ErrataUpdateRefusedTest, KeepsTheListItHad) {
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    m_server.Set(QStringLiteral("/errata.json"), GetParam().response);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_UPDATE_ERRATA));
    // No current download means that the update has ended, whatever its outcome, so the checks
    // below see the final state.
    ASSERT_TRUE(gui_test::WaitFor([&] { return Errata()->CurrentDownload() == nullptr; }, 15000));
    EXPECT_EQ(StoredList(), List()) << "the old list, byte for byte";
    EXPECT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    if (!m_messages.isEmpty()) {
        EXPECT_TRUE(m_messages.front().startsWith(QStringLiteral("Cannot download the errata list")))
            << m_messages.front().toStdString();
    }
    // A reading of the list that was still queued would show itself here, before the marks are
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(Ids(view), (std::set<uint64_t>{101, 102, 104})) << "the marks stay as they were";
    // No partial file may stay beside the list after a refused download.
    EXPECT_FALSE(QFileInfo::exists(CRfcErrata::ListPath() + QStringLiteral(".part")));
}

// A sound first erratum and a comma. Lists built on it begin well, so a check that looked only at
// the beginning would let them through and store 301 in place of the old list.
const QByteArray kGoodPrefix = "[" + Erratum(301, "RFC9999", "Verified", "Editorial", "1", "a", "b") + ",";

// The answers fail at different stages: a page that is not JSON, an object where an array is due,
// an array that breaks off inside a key, a valid array without errata and an error status. The
// last text closes its array, so it is not the missing bracket that gets it refused.
INSTANTIATE_TEST_SUITE_P(
    BadLists, ErrataUpdateRefusedTest,
    testing::Values(BadListCase{"WebPage", {200, "<!DOCTYPE html><html><body>Sign in</body></html>"}},
                    BadListCase{"NotAnArray", {200, R"({"errata_id": 1, "doc-id": "RFC9999"})"}},
                    BadListCase{"CutShort", {200, kGoodPrefix + R"({"errata_id": "302", "doc-)"}},
                    BadListCase{"NoErrata", {200, "[]"}}, BadListCase{"ServerError", {500, "oops"}},
                    BadListCase{"TransferCut", {200, kGoodPrefix + "{}]", -1, 10}}),
    [](const testing::TestParamInfo<BadListCase>& info) { return std::string(info.param.name); });

TEST_F(ErrataTest, CancelledUpdateSavesNothing) {
    CQuilletView* view = OpenWithErrata();
    ASSERT_NE(view, nullptr);
    // The spaces after the list are allowed in JSON, so the body would be a valid update if it
    // arrived whole; they just make it longer. Together with the delay this leaves time to cancel.
    http_test::Response slow{200, List() + QByteArray(4096, ' ')};
    slow.trickleMs = 50;
    m_server.Set(QStringLiteral("/errata.json"), slow);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_UPDATE_ERRATA));
    // The download must be under way as soon as the command returns, or there would be nothing to
    // cancel.
    ASSERT_NE(Errata()->CurrentDownload(), nullptr);
    QPushButton* cancel = nullptr;
    ASSERT_TRUE(gui_test::WaitFor([&] {
        // The button has no handle of its own here, so it is found by its text among the children
        // of the status bar, and searched for again until it is there.
        for (QPushButton* button : Main()->statusBar()->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Cancel"))
                cancel = button;
        return cancel != nullptr;
    }));
    cancel->click();
    ASSERT_TRUE(gui_test::WaitFor([&] { return Errata()->CurrentDownload() == nullptr; }));
    EXPECT_EQ(StoredList(), List());
    // A cancel is the reader's own wish and not a failure: it brings no message box, just a line
    // in the status bar, and the list on disk stays as it was.
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(Main()->statusBar()->currentMessage(),
              QStringLiteral("Download of the errata list cancelled."));
}

} // namespace
