// The tab strip over the document area on the real main window: when it shows, what its tabs say
// and where they stand, how they narrow and scroll with many windows, "Toggle Open File Tabs" and
// print preview, and what clicks on a tab do.
#include "gui_test_support.h"
#include "open_file_tabs.h"
#include "plain_text.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>

#include <functional>

namespace {

using gui_test::AppTest;

const QByteArray kText = "1.  Introduction\n   Some text.\n\f\nRFC 9999    Header\n\n2.  Next\n";

class OpenFileTabsTest : public AppTest {
protected:
    COpenFileTabs* Tabs() const { return Main()->GetFileTabs(); }
    QStringList TabTexts() const {
        QStringList texts;
        for (int i = 0; i < Tabs()->count(); ++i)
            texts << Tabs()->tabText(i);
        return texts;
    }
    QStringList FrameTitles() const {
        QStringList titles;
        for (CChildFrame* frame : Frames())
            titles << frame->GetSubWindow()->windowTitle();
        return titles;
    }
    // The tabs as the next title refresh leaves them.
    bool TabsRead(const QStringList& texts) {
        return gui_test::WaitFor([&] { return TabTexts() == texts; });
    }
    bool Shown() const { return !Tabs()->isHidden(); }
    bool ToggleChecked() {
        PrepareMenu(QStringLiteral("&View"));
        return Checked(ID_TOGGLE_FILE_TABS);
    }
    QString Describe() const {
        return QStringLiteral("tabs [%1], current %2, %3")
            .arg(TabTexts().join(u','))
            .arg(Tabs()->currentIndex())
            .arg(Shown() ? "shown" : "hidden");
    }
    QPoint TabCentre(int i) const { return Tabs()->tabRect(i).center(); }
    void RightClick(const QPoint& pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, Tabs()->mapToGlobal(pos));
        QApplication::sendEvent(Tabs(), &event);
    }
    CChildFrame* Open(const QString& name) { return OpenFixture(name, kText); }
};

TEST_F(OpenFileTabsTest, HiddenUntilTheFirstWindowAndAgainAfterTheLast) {
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Tabs()->GetMinWindows(), 1);
    EXPECT_EQ(Tabs()->count(), 0);

    CChildFrame* frame = Open(QStringLiteral("first.txt"));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(TabsRead({"first.txt"})) << Describe().toStdString();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(ToggleChecked());
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    EXPECT_FALSE(Tabs()->tabIcon(0).isNull()) << "each tab shows the document icon";
    EXPECT_EQ(Tabs()->tabIcon(0).cacheKey(), frame->GetSubWindow()->windowIcon().cacheKey());
    EXPECT_EQ(Tabs()->tabToolTip(0), PlainToolTip(frame->GetDocument()->GetPathName()));
    // The strip lies between the toolbar and the document area.
    const QRect strip(Tabs()->mapTo(Main(), QPoint(0, 0)), Tabs()->size());
    const QRect area(Main()->GetMDIClient()->mapTo(Main(), QPoint(0, 0)), Main()->GetMDIClient()->size());
    EXPECT_LE(Main()->GetToolBar()->geometry().bottom(), strip.top());
    EXPECT_FALSE(strip.intersects(area)) << "the tabs hide no part of the document area";

    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(TabsRead({})) << Describe().toStdString();
    EXPECT_TRUE(gui_test::WaitFor([&] { return !Shown(); }));
}

TEST_F(OpenFileTabsTest, TheFrameAroundTabsAndAreaIsTheStylesWhateverPartIsPainted) {
    // The frame is drawn a few rows at a time: no row at a seam may be lost or doubled, whether the
    // whole client area is painted or only the strips of it beside the tabs and the document area.
    ASSERT_TRUE(Start());
    ASSERT_NE(Open(QStringLiteral("first.txt")), nullptr);
    ASSERT_TRUE(TabsRead({"first.txt"}));
    QWidget* client = Tabs()->parentWidget();
    const QRect area = Main()->GetMDIClient()->geometry();
    const QRegion edges = QRegion(client->rect()) - QRegion(area) - QRegion(Tabs()->geometry());
    ASSERT_GT(edges.rectCount(), 1);
    ASSERT_GT(client->height(), 200) << "tall enough for several bands";
    // The style's own frame, drawn in one go.
    QStyleOptionTabWidgetFrame option;
    option.initFrom(client);
    const int frameWidth = Tabs()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, client);
    option.rect = area.adjusted(-frameWidth, -frameWidth, frameWidth, frameWidth);
    option.lineWidth = frameWidth;
    option.shape = Tabs()->shape();
    option.tabBarSize = Tabs()->size();
    option.tabBarRect = Tabs()->geometry();
    option.selectedTabRect = Tabs()->tabRect(Tabs()->currentIndex()).translated(Tabs()->pos());
    for (const QRegion& painted : {QRegion(client->rect()), edges}) {
        SCOPED_TRACE(painted.rectCount());
        QImage shown(client->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::magenta);
        client->render(&shown, QPoint(), painted, {});
        QImage expected(client->size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::magenta);
        {
            QPainter painter(&expected);
            painter.setClipRegion(painted);
            client->style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, client);
        }
        EXPECT_TRUE(shown == expected);
    }
}

TEST_F(OpenFileTabsTest, AfterTheToggleOrAPreviewTheStripStaysShownWithoutWindows) {
    // Hidden and shown again by the command, or brought back after a print preview: from then on the
    // strip shows whether or not windows are open.
    struct Case {
        const char* name;
        bool preview;
    };
    for (const Case& c : {Case{"toggle", false}, Case{"print preview", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        ASSERT_NE(Open(QStringLiteral("a.txt")), nullptr);
        ASSERT_TRUE(TabsRead({"a.txt"}));
        ASSERT_TRUE(Shown());
        if (c.preview) {
            bool hiddenDuringPreview = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
                if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
                    hiddenDuringPreview = !Shown();
                    preview->reject();
                }
            });
            poll.start(10);
            ASSERT_TRUE(Main()->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
            EXPECT_TRUE(hiddenDuringPreview);
        } else {
            ASSERT_TRUE(Main()->ExecuteCommand(ID_TOGGLE_FILE_TABS));
            EXPECT_FALSE(Shown());
            EXPECT_FALSE(ToggleChecked());
            EXPECT_EQ(Tabs()->GetMinWindows(), COpenFileTabs::TABS_NEVER);
            // Hidden by the command, the strip stays hidden as windows come.
            ASSERT_NE(Open(QStringLiteral("b.txt")), nullptr);
            ASSERT_TRUE(TabsRead({"a.txt", "b.txt"}));
            EXPECT_FALSE(Shown());
            ASSERT_TRUE(Main()->ExecuteCommand(ID_TOGGLE_FILE_TABS));
        }
        EXPECT_TRUE(Shown());
        EXPECT_TRUE(ToggleChecked());
        EXPECT_EQ(Tabs()->GetMinWindows(), 0);
        while (!Frames().empty())
            ASSERT_TRUE(CloseActiveWindow());
        ASSERT_TRUE(TabsRead({}));
        QTest::qWait(0);
        EXPECT_TRUE(Shown()) << "shown and empty";
        EXPECT_GT(Tabs()->height(), 0);
        Quit();
    }
}

TEST_F(OpenFileTabsTest, PreviewLeavesAStripThatWasHiddenHidden) {
    ASSERT_TRUE(Start());
    ASSERT_NE(Open(QStringLiteral("a.txt")), nullptr);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_TOGGLE_FILE_TABS));
    ASSERT_FALSE(Shown());
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget()))
            preview->reject();
    });
    poll.start(10);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Tabs()->GetMinWindows(), COpenFileTabs::TABS_NEVER);
}

TEST_F(OpenFileTabsTest, TabsKeepTheirPlacesAndFollowTheActiveWindow) {
    ASSERT_TRUE(Start());
    CChildFrame* a = Open(QStringLiteral("a.txt"));
    CChildFrame* b = Open(QStringLiteral("b.txt"));
    ASSERT_NE(Open(QStringLiteral("c.txt")), nullptr);
    ASSERT_TRUE(TabsRead({"a.txt", "b.txt", "c.txt"})) << Describe().toStdString();
    EXPECT_EQ(Tabs()->currentIndex(), 2);

    // Activated through the Window menu, a window's tab is selected; no tab moves.
    QMenu* window = PrepareMenu(QStringLiteral("&Window"));
    ASSERT_NE(window, nullptr);
    QAction* first = nullptr;
    for (QAction* action : window->actions())
        if (action->text() == QStringLiteral("&1 a.txt"))
            first = action;
    ASSERT_NE(first, nullptr);
    first->trigger();
    EXPECT_TRUE(gui_test::WaitFor([&] { return Tabs()->currentIndex() == 0; })) << Describe().toStdString();
    EXPECT_EQ(Main()->MDIGetActive(), a);
    EXPECT_EQ(TabTexts(), (QStringList{"a.txt", "b.txt", "c.txt"}));

    // A closed window's tab goes; a new one comes at the right end.
    b->MDIActivate();
    ASSERT_TRUE(CloseActiveWindow());
    ASSERT_TRUE(TabsRead({"a.txt", "c.txt"})) << Describe().toStdString();
    ASSERT_NE(Open(QStringLiteral("d.txt")), nullptr);
    ASSERT_TRUE(TabsRead({"a.txt", "c.txt", "d.txt"})) << Describe().toStdString();
    EXPECT_EQ(Tabs()->currentIndex(), 2);
    for (int i = 0; i < Tabs()->count(); ++i)
        EXPECT_EQ(Tabs()->TabWindow(i)->windowTitle(), Tabs()->tabText(i));
}

TEST_F(OpenFileTabsTest, AWindowsChangeCostsItsOwnTabNotEveryTab) {
    // With many windows open, each change works out the tabs of the windows it touches: a strip that
    // went over every tab at each activation or idle turn made opening and closing N windows cost N².
    constexpr int kWindows = 24;
    ASSERT_TRUE(Start());
    QStringList names;
    for (int i = 0; i < kWindows; ++i) {
        names << QStringLiteral("w%1.txt").arg(i);
        ASSERT_NE(Open(names.back()), nullptr);
    }
    ASSERT_TRUE(TabsRead(names)) << Describe().toStdString();
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList after;
        long long most; // tabs worked out, at most
    };
    const QStringList withoutFirst = names.mid(1);
    const Case cases[] = {
        {"an idle turn", [&] { Main()->OnIdle(); }, names, 0},
        {"another window activated", [&] { Frames().front()->MDIActivate(); }, names, 1},
        {"its title changed",
         [&] { Frames().front()->GetSubWindow()->setWindowTitle(QStringLiteral("w0.txt")); }, names, 1},
        {"one window closed", [&] { ASSERT_TRUE(CloseActiveWindow()); }, withoutFirst, 1},
        {"one more opened", [&] { ASSERT_NE(Open(QStringLiteral("w0.txt")), nullptr); },
         withoutFirst + QStringList{QStringLiteral("w0.txt")}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The idle passes of what came before are over first.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        const long long before = Tabs()->TabsRefreshed();
        c.act();
        ASSERT_TRUE(TabsRead(c.after)) << Describe().toStdString();
        // Idle passes and the deferred deletes of the change happen too.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_LE(Tabs()->TabsRefreshed() - before, c.most) << Describe().toStdString();
        EXPECT_EQ(Tabs()->TabWindow(Tabs()->currentIndex()), Main()->GetMDIClient()->currentSubWindow());
    }
}

TEST_F(OpenFileTabsTest, TwoWindowsOnOneDocumentAndLongTitles) {
    ASSERT_TRUE(Start());
    // 250 characters of name and ".txt": its two windows are titled past 255 characters.
    const QString name = QString(250, u'n') + QStringLiteral(".txt");
    ASSERT_NE(Open(name), nullptr);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Tabs()->count() == 2 && FrameTitles().size() == 2; }));
    const QStringList titles = FrameTitles();
    ASSERT_EQ(titles, (QStringList{name + ":1", name + ":2"}));
    ASSERT_TRUE(TabsRead({titles[0].left(255), titles[1].left(255)})) << Describe().toStdString();
    EXPECT_EQ(Tabs()->tabText(0).size(), 255);
    EXPECT_EQ(Tabs()->currentIndex(), 1);
}

// A "&" in a file name shows as itself instead of underlining the letter after it.
TEST_F(OpenFileTabsTest, AnAmpersandInANameShowsAsItIs) {
    ASSERT_TRUE(Start());
    ASSERT_NE(Open(QStringLiteral("R&D <b>.txt")), nullptr);
    ASSERT_TRUE(TabsRead({QStringLiteral("R&&D <b>.txt")})) << Describe().toStdString();
    EXPECT_TRUE(QKeySequence::mnemonic(Tabs()->tabText(0)).isEmpty());
}

TEST_F(OpenFileTabsTest, ClickActivatesDoubleClickMaximisesMiddleClickCloses) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start());
    CChildFrame* a = Open(QStringLiteral("a.txt"));
    CChildFrame* b = Open(QStringLiteral("b.txt"));
    ASSERT_NE(Open(QStringLiteral("c.txt")), nullptr);
    ASSERT_TRUE(TabsRead({"a.txt", "b.txt", "c.txt"}));
    ASSERT_FALSE(a->IsMaximized());

    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, TabCentre(0));
    EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->MDIGetActive() == a; }));
    EXPECT_FALSE(a->IsMaximized());

    // A double click begins with a press, which selects the tab; the double click then maximises.
    QTest::mouseClick(Tabs(), Qt::LeftButton, {}, TabCentre(1));
    QTest::mouseDClick(Tabs(), Qt::LeftButton, {}, TabCentre(1));
    EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->MDIGetActive() == b && b->IsMaximized(); }));

    // The middle button closes the window under it, not the active one.
    QTest::mouseClick(Tabs(), Qt::MiddleButton, {}, TabCentre(2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(TabsRead({"a.txt", "b.txt"})) << Describe().toStdString();
    EXPECT_EQ(Frames().size(), 2u);
    EXPECT_EQ(Main()->MDIGetActive(), b);
}

TEST_F(OpenFileTabsTest, RightClickOffersTheWindowsOwnMenu) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start());
    CChildFrame* a = Open(QStringLiteral("a.txt"));
    ASSERT_NE(Open(QStringLiteral("b.txt")), nullptr);
    ASSERT_TRUE(TabsRead({"a.txt", "b.txt"}));

    // Beside the tabs: nothing.
    {
        gui_test::ModalWatch watch;
        RightClick(QPoint(Tabs()->tabRect(1).right() + 20, Tabs()->height() / 2));
        QTest::qWait(60);
        EXPECT_TRUE(watch.Seen().isEmpty()) << watch.Seen().join(u' ').toStdString();
        EXPECT_EQ(Frames().size(), 2u);
        EXPECT_EQ(Tabs()->currentIndex(), 1);
    }

    // On the first tab: its window is active while its menu is up, and Close closes it.
    QMdiSubWindow* sub = a->GetSubWindow();
    bool activeWhileOpen = false;
    QString closeText;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        poll.stop();
        EXPECT_EQ(menu, sub->systemMenu());
        activeWhileOpen = Main()->MDIGetActive() == a;
        for (QAction* action : menu->actions())
            if (action->text().remove(u'&').startsWith(QStringLiteral("Close")))
                menu->setActiveAction(action);
        closeText = menu->activeAction() != nullptr ? menu->activeAction()->text() : QString();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start(10);
    RightClick(TabCentre(0));
    EXPECT_TRUE(activeWhileOpen);
    EXPECT_FALSE(closeText.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(TabsRead({"b.txt"})) << Describe().toStdString();
    EXPECT_EQ(Frames().size(), 1u);
}

TEST_F(OpenFileTabsTest, ATabsTooltipShowsMarkupInAFileNameAsText) {
    ASSERT_TRUE(Start());
    CChildFrame* frame = Open(QStringLiteral("<h1>HUGE</h1><img src=x>.txt"));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Tabs()->count(), 1);
    const QString path = frame->GetDocument()->GetPathName();
    ASSERT_TRUE(path.endsWith(QStringLiteral("<h1>HUGE</h1><img src=x>.txt")));
    QTextDocument shown;
    shown.setHtml(Tabs()->tabToolTip(0));
    EXPECT_TRUE(Qt::mightBeRichText(Tabs()->tabToolTip(0)));
    EXPECT_EQ(shown.toPlainText(), path);
}

TEST(OpenFileTabsElide, ANameGivesWayInTheMiddleButNeverInItsNumber) {
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char* text;
        const char* kept; // what every shortened form keeps whole
        bool front;       // kept at the front, else at the back
    };
    const Case cases[] = {
        {"rfc1234.txt", "rfc1234", true},         {"rfc10000.txt", "rfc10000", true},
        {"RFC 8446:2", "RFC 8446", true},         {"draft-ietf-quic-transport-34.txt", "34.txt", false},
        {"notes without a figure.txt", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const QString kept = QString::fromLatin1(c.kept);
        const int whole = fm.horizontalAdvance(text);
        const int minimum = COpenFileTabs::MinimumTextWidth(text, fm);
        EXPECT_LE(minimum, whole);
        EXPECT_GE(minimum, std::min(whole, fm.horizontalAdvance(QStringLiteral("rfc1234"))))
            << "rfc1234 fits";
        int previous = 0;
        for (int width = 0; width <= whole + 8; ++width) {
            const QString shown = COpenFileTabs::ElideKeepingNumber(text, fm, width);
            SCOPED_TRACE(QStringLiteral("%1 px: %2").arg(width).arg(shown).toStdString());
            if (width >= whole || minimum >= whole) {
                EXPECT_EQ(shown, text);
                continue;
            }
            EXPECT_TRUE(shown.contains(ellipsis));
            if (!kept.isEmpty()) {
                EXPECT_TRUE(c.front ? shown.startsWith(kept) : shown.endsWith(kept));
            }
            if (width >= minimum) {
                EXPECT_LE(fm.horizontalAdvance(shown), width);
            }
            // More room never shows less.
            EXPECT_GE(fm.horizontalAdvance(shown), previous);
            previous = fm.horizontalAdvance(shown);
        }
    }
}

TEST_F(OpenFileTabsTest, ManyTabsNarrowKeepingTheirNumbersAndTheStripScrollsBeyond) {
    struct Case {
        const char* name;
        int windows;
        int width;       // of the main window
        bool wholeNames; // every tab shows its whole name
    };
    const Case cases[] = {
        {"three in a wide window", 3, 1400, true},
        {"fifteen in a wide window", 15, 1600, false},
        {"fifteen in a narrow window", 15, 700, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        Main()->resize(c.width, 700);
        QStringList names;
        for (int i = 1; i <= c.windows; ++i) {
            names << QStringLiteral("rfc%1.txt").arg(1000 + i);
            ASSERT_NE(Open(names.back()), nullptr);
        }
        ASSERT_TRUE(TabsRead(names)) << Describe().toStdString();
        ASSERT_TRUE(gui_test::WaitFor([&] { return Tabs()->width() > c.width - 60; })) << Tabs()->width();
        int total = 0;
        for (int i = 0; i < Tabs()->count(); ++i) {
            const QString shown = Tabs()->ShownText(i);
            SCOPED_TRACE(shown.toStdString());
            EXPECT_TRUE(shown.startsWith(names[i].left(7))) << "the number stays whole";
            if (c.wholeNames) {
                EXPECT_EQ(shown, names[i]);
            }
            EXPECT_GE(Tabs()->tabRect(i).width(), Tabs()->minimumTabSizeHint(i).width());
            total += Tabs()->tabRect(i).width();
        }
        const QList<QToolButton*> buttons = Tabs()->findChildren<QToolButton*>();
        const bool scrolls =
            std::any_of(buttons.begin(), buttons.end(), [](QToolButton* b) { return b->isVisible(); });
        EXPECT_EQ(scrolls, total > Tabs()->width()) << total << " px of tabs in " << Tabs()->width();
        if (c.width < 1000) {
            EXPECT_TRUE(scrolls) << "more tabs than the strip holds at their narrowest";
        }
        // The active window's tab is in sight.
        EXPECT_TRUE(Tabs()->rect().contains(Tabs()->tabRect(Tabs()->currentIndex())));
        Quit();
    }
}

TEST_F(OpenFileTabsTest, ATabOfAnRfcTheIndexKnowsReadsItsNumberWithTheTitleInItsTooltip) {
    ASSERT_TRUE(Start());
    CChildFrame* frame = Open(QStringLiteral("rfc8446.txt"));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Open(QStringLiteral("notes.txt")), nullptr);
    // As the fetcher leaves it once the RFC index is read.
    const QString title = QStringLiteral("RFC 8446: The Transport Layer Security (TLS) Protocol Version 1.3");
    frame->GetSubWindow()->setProperty(RFC_TITLE_PROPERTY, title);
    Main()->OnIdle();
    ASSERT_TRUE(TabsRead({"RFC 8446", "notes.txt"})) << Describe().toStdString();
    EXPECT_EQ(Tabs()->tabToolTip(0), PlainToolTip(frame->GetDocument()->GetPathName() + u'\n' + title));
    EXPECT_EQ(Tabs()->tabToolTip(1), PlainToolTip(Frames()[1]->GetDocument()->GetPathName()));

    // A second window on the document reads the same, with its number.
    frame->MDIActivate();
    ASSERT_TRUE(Main()->ExecuteCommand(ID_WINDOW_NEW));
    Main()->OnIdle();
    ASSERT_TRUE(TabsRead({"RFC 8446:1", "notes.txt", "RFC 8446:2"})) << Describe().toStdString();
    EXPECT_TRUE(Tabs()->tabToolTip(2).contains(QStringLiteral("Protocol Version 1.3")));

    // Once the index no longer knows it, the tab reads the file's name again.
    for (CChildFrame* f : Frames())
        f->GetSubWindow()->setProperty(RFC_TITLE_PROPERTY, QString());
    Main()->OnIdle();
    EXPECT_TRUE(TabsRead({"rfc8446.txt:1", "notes.txt", "rfc8446.txt:2"})) << Describe().toStdString();
}

} // namespace
