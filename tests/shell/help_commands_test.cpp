// The link label and the About box, and the Help commands: what each opens, where the data files
// are found in a build tree and in an installed tree, and which menu offers them.
#include "about_dlg.h"
#include "build_info.h"
#include "gui_test_support.h"
#include "link_label.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>

namespace {

using gui_test::AppTest;
using gui_test::FixtureDir;
using gui_test::ModalWatch;

// Points the browser lookup at empty folders, so that a refused link finds no browser of the
// machine's own either.
class NoBrowser {
public:
    NoBrowser() {
        for (const char* name : kNames) {
            // The flag is kept apart from the value so that a variable that was set but empty goes
            // back to empty, while one that was not set is removed again. Both must be read before
            // the next line overwrites them.
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name), qgetenv(name));
            qputenv(name, m_dir.Path(QStringLiteral("empty")).toUtf8());
        }
    }
    // Puts back what the constructor recorded, so that later tests in the same process see the
    // machine's own environment.
    ~NoBrowser() {
        for (const auto& [name, had, value] : m_saved) {
            if (had)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    static constexpr const char* kNames[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                             "XDG_DATA_DIRS"};
    // Initialised before the constructor body asks it for a path, and still alive while the
    // destructor body restores the variables, so the environment never names the folder of an
    // object already gone.
    FixtureDir m_dir;
    std::vector<std::tuple<const char*, bool, QByteArray>> m_saved;
};

// Tests of the link label and the About box without the whole program running. The two hooks
// replace the desktop and the message box with recorders, so a test reads what was opened or said
// from the lists.
class LinkLabelTest : public testing::Test {
protected:
    void SetUp() override {
        // The address is recorded before the answer is given, so m_opened counts attempts, refused
        // ones included. Setting m_accept to false plays a desktop that cannot open the link.
        SetDesktopOpener([this](const QUrl& url) {
            m_opened << url;
            return m_accept;
        });
        SetMessageBoxHook([this](const QString& text, QMessageBox::Icon) {
            m_messages << text;
            return int(QMessageBox::Ok);
        });
    }
    // Both hooks hold the fixture's this pointer, so they have to be cleared before the fixture is
    // destroyed.
    void TearDown() override {
        SetDesktopOpener(nullptr);
        SetMessageBoxHook(nullptr);
    }
    // Sends the enter or leave event straight to the widget, so that the hover state does not hang
    // on where the real pointer is. sendEvent delivers before it returns, which lets the events
    // live on the stack.
    static void Hover(QWidget* widget, bool enter) {
        if (enter) {
            QEnterEvent event(QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                              widget->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(widget, &event);
        } else {
            QEvent event(QEvent::Leave);
            QApplication::sendEvent(widget, &event);
        }
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the lookup stays
    // redirected for the whole of each test.
    NoBrowser m_noBrowser;
    bool m_accept = true;
    QList<QUrl> m_opened;
    QStringList m_messages;
};

TEST_F(LinkLabelTest, ColoursForLinkHoverVisitedAndFailure) {
    QWidget window;
    auto* label = new CLinkLabel(QStringLiteral("https://www.example.org/page"), &window);
    label->move(40, 40);
    ASSERT_TRUE(gui_test::WaitExposed(&window));
    Hover(label, false); // wherever the pointer was when the window came up
    const QColor link(0, 0, 238);
    const QColor visited(85, 26, 139);
    // The hover colour comes from the palette and so varies with the theme, unlike the two fixed
    // colours above. It is taken while the pointer is outside, to compare with later.
    const QColor hover = label->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(label->GetTextColor(), link);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), link);
    EXPECT_EQ(label->toolTip(), QStringLiteral("https://www.example.org/page"));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(label->font().underline());

    Hover(label, true);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), hover);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().toString(), QStringLiteral("https://www.example.org/page"));
    EXPECT_TRUE(label->IsLinkVisited());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), hover) << "hover wins while the pointer is there";
    Hover(label, false);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), visited);
    EXPECT_TRUE(m_messages.isEmpty());

    // A visited link that fails to open shows as never opened, with the reason.
    m_accept = false;
    // The pointer was sent away before this click, so the label shows its resting colour and the
    // change from visited back to link can be seen at once.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(label->IsLinkVisited());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), link);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Unable to open hyperlink:\n\nThere is no application "
                                                     "associated\nwith the given filename extension.")});

    // Space opens a link that has the focus; a label shows its text as plain text.
    m_accept = true;
    label->setFocus();
    QTest::keyClick(label, Qt::Key_Space);
    // Three attempts: the accepted click, the refused click and the Space key.
    EXPECT_EQ(m_opened.size(), 3);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(LinkLabelTest, TheLabelFitsItsTextAndTheTargetCanDifferFromTheText) {
    QWidget window;
    auto* label = new CLinkLabel(QStringLiteral("Support Forum"), &window);
    // Much larger than the text on purpose: the size check below holds only if the label shrinks
    // back to its size hint after this.
    label->resize(400, 80);
    label->SetLink(QStringLiteral("https://forum.example.org/"));
    EXPECT_EQ(label->text(), QStringLiteral("Support Forum"));
    EXPECT_EQ(label->toolTip(), QStringLiteral("https://forum.example.org/"));
    EXPECT_EQ(label->size(), label->sizeHint()) << "only the text answers the pointer";
    label->SetUnderlined(FALSE);
    EXPECT_FALSE(label->font().underline());
    // Near the corner, so that the point lies within the text even after the label has shrunk.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(1, 1));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().toString(), QStringLiteral("https://forum.example.org/"));
}

TEST_F(LinkLabelTest, TheAboutBoxShowsTheVersionAndFourLinksWithoutUnderline) {
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Scrivolo"));
    EXPECT_EQ(CAboutDlg::VersionText(),
              QStringLiteral("Scrivolo Version %1 (build %2)")
                  .arg(QLatin1String(ScrivoloVersion()), QLatin1String(ScrivoloBuildId())));
    EXPECT_FALSE(QString::fromLatin1(ScrivoloBuildId()).isEmpty());
    const QList<QLabel*> labels = dlg.findChildren<QLabel*>();
    // Compares the whole text, so a label that merely contains the wording does not count.
    auto hasText = [&](const QString& text) {
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
    };
    EXPECT_TRUE(hasText(CAboutDlg::VersionText()));
    EXPECT_TRUE(hasText(QStringLiteral("Technique Support:")));
    EXPECT_TRUE(hasText(QStringLiteral("Purchase Problem:")));

    // Each entry is the label, the text it shows and the address it opens. The home page shows its
    // own address, the forum shows a name instead, and the mail links show the bare address while
    // the target carries the mailto: prefix.
    const std::vector<std::tuple<CLinkLabel*, QString, QString>> links = {
        {dlg.m_linkHomePage, QLatin1String(ScrivoloHomePage()), QLatin1String(ScrivoloHomePage())},
        {dlg.m_linkForum, QStringLiteral("Support Forum"), QLatin1String(ScrivoloForumUrl())},
        {dlg.m_linkSupportMail, QLatin1String(ScrivoloSupportEmail()),
         QStringLiteral("mailto:") + QLatin1String(ScrivoloSupportEmail())},
        {dlg.m_linkSalesMail, QLatin1String(ScrivoloSalesEmail()),
         QStringLiteral("mailto:") + QLatin1String(ScrivoloSalesEmail())},
    };
    for (const auto& [label, text, target] : links) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->GetLink(), target);
        EXPECT_EQ(label->toolTip(), target);
        EXPECT_FALSE(label->font().underline());
        EXPECT_FALSE(label->IsLinkVisited());
    }
    // The defaults sit under the reserved example domains until a packager sets real ones.
    EXPECT_TRUE(QString::fromLatin1(ScrivoloHomePage()).contains(QStringLiteral("example.")));
}

TEST_F(LinkLabelTest, EnterInTheAboutBoxIsForOkUntilTheUserTabsToALink) {
    // Enter closes the box from where it opens; a link takes Enter only once Tab has brought the
    // keyboard to it, and Space as well then.
    struct Case {
        const char* name;
        int tabs; // Tab presses before the key
        Qt::Key key;
        bool closes;        // the box ends as accepted
        const char* opened; // the link opened, none when empty
    };
    const QString home = QLatin1String(ScrivoloHomePage());
    // The second Tab is expected on the support address, not on the forum link, so the tab order
    // differs from the order in which the test above lists the links.
    const QString support = QStringLiteral("mailto:") + QLatin1String(ScrivoloSupportEmail());
    // Qt gives the main Return key and the keypad Enter different key codes, so both are tried,
    // with the focus on OK and on a link.
    const Case cases[] = {
        {"Return at once", 0, Qt::Key_Return, true, ""},
        {"keypad Enter at once", 0, Qt::Key_Enter, true, ""},
        {"Tab to the home page, Return", 1, Qt::Key_Return, false, "home"},
        {"Tab to the home page, keypad Enter", 1, Qt::Key_Enter, false, "home"},
        {"Tab twice, Return", 2, Qt::Key_Return, false, "support"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all the cases, so the list is emptied for each one; otherwise
        // an address opened by an earlier case would be counted again.
        m_opened.clear();
        CAboutDlg dlg;
        dlg.show();
        // Only an active window gives a focus widget, and the key presses below are sent to that
        // widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto* ok = dlg.findChild<QPushButton*>();
        ASSERT_NE(ok, nullptr);
        ASSERT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_TRUE(ok->isDefault());
        // Focus may arrive some events after the window turns active, so it is waited for.
        // Starting on OK is also what makes the Tab counts in the table right.
        ASSERT_TRUE(gui_test::WaitFor([&] { return QApplication::focusWidget() == ok; }))
            << "the box opens with the keyboard on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
        // The focus widget is asked for again on each round, because every Tab moves it.
        for (int i = 0; i < c.tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), c.key);
        // A dialog's result starts as Rejected, so Accepted together with a hidden window means
        // that the key pressed OK. For a link case both sides must be false: the box stays open.
        EXPECT_EQ(dlg.result() == QDialog::Accepted && !dlg.isVisible(), c.closes);
        // The table holds short words because the real addresses come from the build information
        // at run time. An empty word gives an empty string, meaning that nothing may open.
        const QString expected = QString::fromLatin1(c.opened) == QStringLiteral("home")      ? home
                                 : QString::fromLatin1(c.opened) == QStringLiteral("support") ? support
                                                                                              : QString();
        if (expected.isEmpty()) {
            // The streamed part is evaluated only when the check fails, that is, when the list has
            // an entry, so first() is never called on an empty list.
            EXPECT_TRUE(m_opened.isEmpty()) << m_opened.first().toString().toStdString();
        } else {
            ASSERT_EQ(m_opened.size(), 1);
            EXPECT_EQ(m_opened.first().toString(), expected);
        }
    }
}

TEST_F(LinkLabelTest, EnterOpensALinkOnlyWhenTheKeyboardBroughtTheFocus) {
    QWidget window;
    // Created before the label, and Qt's default tab order follows creation, so one Tab from this
    // button reaches the link.
    auto* before = new QPushButton(QStringLiteral("before"), &window);
    auto* label = new CLinkLabel(QStringLiteral("https://www.example.org/page"), &window);
    label->move(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The same widget gets the focus twice in this test, here by a program call and later by Tab.
    // Only the focus reason differs, and that decides whether Return opens the link.
    label->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(label, Qt::Key_Return);
    EXPECT_TRUE(m_opened.isEmpty()) << "given the focus by the program";
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(label->hasFocus());
    QTest::keyClick(label, Qt::Key_Return);
    // The total is one, so only the Return after Tab opened the link.
    EXPECT_EQ(m_opened.size(), 1);
}

class HelpCommandsTest : public AppTest {
protected:
    // A program folder of the test's own, laid out as the build tree or as an installed tree.
    QString UseProgramDir(bool installed, const QStringList& files) {
        // The trailing slash stays in the program directory, since file names are put directly
        // behind it.
        const QString bin = m_files.Path(QStringLiteral("tree/bin/"));
        // In the installed layout no file is written to bin, so the folder has to be made here for
        // the program directory to exist.
        QDir().mkpath(bin);
        const QString folder =
            installed ? QStringLiteral("tree/share/scrivolo/") : QStringLiteral("tree/bin/");
        for (const QString& file : files)
            m_files.Write(folder + file, "<html></html>");
        // Points the program at the test's bin folder in both layouts. With installed true the
        // files are in tree/share/scrivolo/, and that path is returned while the program directory
        // is tree/bin/. Files from an earlier call in the same test stay where they are.
        g_strProgramDir = bin;
        return m_files.Path(folder);
    }
    // Looks for the action in the menu as it is prepared for showing, not at whether the action
    // exists or is enabled. A menu that is not found counts as not offering the command.
    bool HelpHas(UINT id) {
        QMenu* help = PrepareMenu(QStringLiteral("&Help"));
        return help != nullptr && help->actions().contains(Main()->GetAction(id));
    }
};

TEST_F(HelpCommandsTest, HelpContentsAndTutorialOnlyWhileNoDocumentWindowIsOpen) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(HelpHas(ID_HELP_CONTENTS));
    EXPECT_TRUE(HelpHas(ID_TUTORIAL));
    for (UINT id : {ID_TIP_OF_THE_DAY, ID_HOME_PAGE, ID_SUPPORT_FORUM, ID_APP_ABOUT, ID_HELP_CONTENTS})
        EXPECT_TRUE(Main()->GetAction(id)->isEnabled()) << id;
    // An open document takes the two help entries out of the menu, while the home page and About
    // entries stay. Closing it below brings the contents entry back.
    ASSERT_NE(OpenFixture(QStringLiteral("rfc.txt"), gui_test::MakeRfc().bytes), nullptr);
    EXPECT_FALSE(HelpHas(ID_HELP_CONTENTS));
    EXPECT_FALSE(HelpHas(ID_TUTORIAL));
    EXPECT_TRUE(HelpHas(ID_HOME_PAGE));
    EXPECT_TRUE(HelpHas(ID_APP_ABOUT));
    ASSERT_TRUE(CloseActiveWindow());
    EXPECT_TRUE(HelpHas(ID_HELP_CONTENTS));
}

TEST_F(HelpCommandsTest, EachCommandOpensItsTargetInTheBuildTreeAndInAnInstalledTree) {
    ASSERT_TRUE(Start());
    // The installed layout has to come first. Files beside the program win over installed ones,
    // and those written to bin by the build tree round stay there, so the other order would find
    // them instead of the installed files.
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "build tree");
        const QString data =
            UseProgramDir(installed, {QStringLiteral("rfc_help.html"), QStringLiteral("tutorial.htm")});
        m_openedLinks.clear();
        // The order of the commands fixes the indexes below: 0 is the help, 1 the tutorial, 2 the
        // home page and 3 the forum.
        for (UINT id : {ID_HELP_CONTENTS, ID_TUTORIAL, ID_HOME_PAGE, ID_SUPPORT_FORUM})
            ASSERT_TRUE(Main()->ExecuteCommand(id)) << id;
        ASSERT_EQ(m_openedLinks.size(), 4);
        // Both sides are normalised, so a path through a parent folder or with a doubled slash
        // still compares equal.
        EXPECT_EQ(QDir::cleanPath(m_openedLinks[0].toLocalFile()), QDir::cleanPath(data + "rfc_help.html"));
        EXPECT_EQ(QDir::cleanPath(m_openedLinks[1].toLocalFile()), QDir::cleanPath(data + "tutorial.htm"));
        EXPECT_EQ(m_openedLinks[2].toString(), QLatin1String(ScrivoloHomePage()));
        EXPECT_EQ(m_openedLinks[3].toString(), QLatin1String(ScrivoloForumUrl()));
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
    }
}

TEST_F(HelpCommandsTest, AMissingHelpFileOpensNothingAndSaysNothingAndTheProgramDirectoryIsPreferred) {
    ASSERT_TRUE(Start());
    // The empty list writes no file, so neither bin nor the share folder has the help. The command
    // still reports that it was handled.
    UseProgramDir(false, {});
    m_openedLinks.clear();
    ASSERT_TRUE(Main()->ExecuteCommand(ID_HELP_CONTENTS));
    EXPECT_TRUE(m_openedLinks.isEmpty());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();

    // A file beside the program wins over the installed one.
    const QString installed = UseProgramDir(true, {QStringLiteral("tutorial.htm")});
    m_files.Write(QStringLiteral("tree/bin/tutorial.htm"), "<html></html>");
    EXPECT_EQ(GetDataFilePath(QStringLiteral("tutorial.htm")),
              m_files.Path(QStringLiteral("tree/bin/tutorial.htm")));
    // For a file found in neither folder the answer is the path beside the program, not an empty
    // string, so callers have to check that the file exists.
    EXPECT_EQ(GetDataFilePath(QStringLiteral("absent.txt")),
              m_files.Path(QStringLiteral("tree/bin/absent.txt")));
    EXPECT_NE(installed, g_strProgramDir);
}

TEST_F(HelpCommandsTest, AboutAndTipOfTheDayAreModalDialogs) {
    ASSERT_TRUE(Start());
    for (const auto& [id, title] : {std::pair{ID_APP_ABOUT, QStringLiteral("About Scrivolo")},
                                    std::pair{ID_TIP_OF_THE_DAY, QStringLiteral("Tip of the Day")}}) {
        // Set up before the command runs, because a modal dialog holds up the caller until it
        // closes. A new watch for each round keeps the list to one title.
        ModalWatch watch;
        ASSERT_TRUE(Main()->ExecuteCommand(id));
        EXPECT_EQ(watch.Seen(), QStringList{QStringLiteral("modal:") + title});
    }
    // The toolbar's About button runs the same command.
    ModalWatch watch;
    Main()->GetAction(ID_APP_ABOUT)->trigger();
    EXPECT_EQ(watch.Seen(), QStringList{QStringLiteral("modal:About Scrivolo")});
}

} // namespace
