// Opening links: the desktop's opener first, then the default browser's desktop entry started with an
// argument list. The browser here is a script in a temporary folder that records the arguments it
// was given; the XDG folders point into that folder, so the machine's own entries are never used.
#include "open_link.h"

#include "gui_test_support.h"
#include "message_box.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using gui_test::FixtureDir;
using gui_test::WaitFor;

// Diverts what OpenLink reaches outside the test: the XDG folders, the desktop's opener and the
// message boxes. Their calls are collected in the members below, and TearDown puts everything
// back.
class OpenLinkTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.IsValid());
        // The value and whether it was set are kept in two parallel lists, because an empty
        // variable and an unset one must be restored differently.
        for (const char* name : kXdgNames) {
            m_saved.emplace_back(name, qgetenv(name));
            m_hadValue.push_back(qEnvironmentVariableIsSet(name));
        }
        qputenv("XDG_CONFIG_HOME", m_dir.Path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_dir.Path(QStringLiteral("etc")).toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.Path(QStringLiteral("data")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_dir.Path(QStringLiteral("share")).toUtf8());
        // m_desktopAccepts is read at each call, so a test can make the desktop refuse after SetUp
        // has run.
        SetDesktopOpener([this](const QUrl& url) {
            m_opened << url;
            return m_desktopAccepts;
        });
        // Answers at once, so no dialog waits for a click.
        SetMessageBoxHook([this](const QString& text, QMessageBox::Icon icon) {
            m_messages << text;
            m_icons << icon;
            return int(QMessageBox::Ok);
        });
    }
    void TearDown() override {
        // Both hooks capture this fixture and must not outlive it.
        SetDesktopOpener(nullptr);
        SetMessageBoxHook(nullptr);
        // Runs over what was actually saved, so it touches nothing when SetUp stopped before the
        // first variable.
        for (std::size_t i = 0; i < m_saved.size(); ++i) {
            if (m_hadValue[i])
                qputenv(m_saved[i].first, m_saved[i].second);
            else
                qunsetenv(m_saved[i].first);
        }
    }

    // The recording browser, in a folder whose name has a blank, registered for web pages with the
    // given Exec value (where RECORDER stands for the script's quoted path).
    void RegisterBrowser(QString exec) {
        // The script ends each argument with a NUL, which cannot occur inside one, so blanks and
        // line breaks survive. It writes to a temporary name and renames it at the end: once argv
        // exists, it is complete.
        const QString script = m_dir.Write(QStringLiteral("fake browser/record"),
                                           "#!/bin/sh\n"
                                           "out=\"$(dirname \"$0\")/argv\"\n"
                                           ": > \"$out.tmp\"\n"
                                           "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\n"
                                           "mv \"$out.tmp\" \"$out\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder name has a blank, so without the quotes the path would split into two
        // arguments.
        exec.replace(QStringLiteral("RECORDER"), u'"' + script + u'"');
        m_dir.Write(QStringLiteral("share/applications/fake-browser.desktop"),
                    "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + exec.toUtf8() + "\n");
        // The lookup has to pass over two wrong entries: other.desktop is merely an added
        // association, and missing.desktop comes first among the defaults but has no file.
        m_dir.Write(QStringLiteral("config/mimeapps.list"),
                    "[Added Associations]\ntext/html=other.desktop;\n"
                    "[Default Applications]\ntext/html=missing.desktop;fake-browser.desktop;\n");
    }

    // The arguments the browser was started with, once it has written them.
    std::optional<QStringList> RecordedArguments() {
        const QString path = m_dir.Path(QStringLiteral("fake browser/argv"));
        // The browser is a separate process and may write after OpenLink has returned. A timeout
        // gives nullopt, which differs from the empty list of a browser started without arguments.
        if (!WaitFor([&] { return QFile::exists(path); }))
            return std::nullopt;
        QByteArray bytes = FixtureDir::Read(path);
        QStringList args;
        // "a", NUL, "b", NUL splits into "a", "b" and an empty rest.
        for (const QByteArray& arg : bytes.split('\0'))
            args << QString::fromUtf8(arg);
        args.removeLast(); // after the last terminator
        return args;
    }

    static constexpr const char* kXdgNames[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                                "XDG_DATA_DIRS"};
    FixtureDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
    std::vector<bool> m_hadValue;
    bool m_desktopAccepts = true;
    QList<QUrl> m_opened;
    QStringList m_messages;
    QList<QMessageBox::Icon> m_icons;
};

TEST_F(OpenLinkTest, TheDesktopOpenerTakesAddressesUnchangedAndFilesAsFileUrls) {
    const QString page = m_dir.Write(QStringLiteral("help dir/page.html"), "<p>help</p>");
    // As with ShellExecute on Windows, a result above 32 means success; the failures expected in
    // the other tests are smaller codes.
    EXPECT_GT(OpenLink(QStringLiteral("https://www.example.org/scrivolo/"), SW_SHOWNORMAL), 32);
    EXPECT_GT(OpenLink(QStringLiteral("mailto:support@example.org"), SW_SHOW), 32);
    EXPECT_GT(OpenLink(page, SW_SHOWNORMAL), 32);
    ASSERT_EQ(m_opened.size(), 3);
    EXPECT_EQ(m_opened[0].toString(), QStringLiteral("https://www.example.org/scrivolo/"));
    EXPECT_EQ(m_opened[1].toString(), QStringLiteral("mailto:support@example.org"));
    EXPECT_TRUE(m_opened[2].isLocalFile());
    EXPECT_EQ(m_opened[2].toLocalFile(), page);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(OpenLinkTest, AMissingFileIsReportedWithoutAskingAnyone) {
    // A working browser is registered so that a start by mistake would leave its argv file behind.
    RegisterBrowser(QStringLiteral("RECORDER %u"));
    EXPECT_EQ(OpenLink(m_dir.Path(QStringLiteral("absent.html")), SW_SHOWNORMAL), OPEN_FILE_NOT_FOUND);
    // Here the folder is missing too, which has a code of its own.
    EXPECT_EQ(OpenLink(m_dir.Path(QStringLiteral("no such dir/absent.html")), SW_SHOWNORMAL),
              OPEN_PATH_NOT_FOUND);
    // A file URL is checked for existence just like a plain path.
    EXPECT_EQ(OpenLink(QUrl::fromLocalFile(m_dir.Path(QStringLiteral("absent.html"))).toString(), SW_SHOW),
              OPEN_FILE_NOT_FOUND);
    EXPECT_EQ(OpenLink(QString(), SW_SHOW), OPEN_FILE_NOT_FOUND);
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.Path(QStringLiteral("fake browser/argv"))));
}

TEST_F(OpenLinkTest, WithoutDesktopOpenerOrBrowserNoProgramIsAssociated) {
    m_desktopAccepts = false;
    // The opener refuses and no entry is registered yet, so there is nothing to fall back on.
    EXPECT_EQ(OpenLink(QStringLiteral("https://www.example.org/"), SW_SHOW), OPEN_NO_ASSOCIATION);
    // A registered entry whose program is not there.
    m_dir.Write(QStringLiteral("share/applications/gone.desktop"),
                "[Desktop Entry]\nType=Application\nExec=/nonexistent/browser %u\n");
    // This goes to the XDG_CONFIG_DIRS folder and names the https scheme, where RegisterBrowser
    // uses the user's folder and text/html. An association now exists, so the result changes to a
    // missing file.
    m_dir.Write(QStringLiteral("etc/mimeapps.list"),
                "[Default Applications]\nx-scheme-handler/https=gone.desktop\n");
    EXPECT_EQ(OpenLink(QStringLiteral("https://www.example.org/"), SW_SHOW), OPEN_FILE_NOT_FOUND);
    EXPECT_TRUE(m_messages.isEmpty()) << "OpenLink itself reports nothing";
}

// Where the target goes in the browser's command line.
struct PlaceholderCase {
    const char* name;
    const char* exec;
    QStringList expected; // with TARGET for the target
};

// Each case runs the recording script and compares the arguments it really received. In "%i %F %c
// %u" the target replaces %F, and the other three vanish without leaving empty arguments.
TEST_F(OpenLinkTest, TheBrowserFallbackPutsTheTargetWhereTheEntrySays) {
    m_desktopAccepts = false;
    const QString target = QStringLiteral("https://www.example.org/guide");
    const std::vector<PlaceholderCase> cases = {
        {"field code alone", "RECORDER --new-window %u", {"--new-window", "TARGET"}},
        {"quoted field code", "RECORDER \"%U\"", {"TARGET"}},
        {"within an argument", "RECORDER --url=%f --private", {"--url=TARGET", "--private"}},
        {"no field code: appended", "RECORDER --new-tab", {"--new-tab", "TARGET"}},
        {"other codes and a second file code dropped", "RECORDER %i %F %c %u", {"TARGET"}},
        {"escaped percent", "RECORDER 100%% %F", {"100%", "TARGET"}},
    };
    for (const PlaceholderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A record left from the previous case would satisfy the wait in RecordedArguments at
        // once.
        QFile::remove(m_dir.Path(QStringLiteral("fake browser/argv")));
        RegisterBrowser(QString::fromUtf8(c.exec));
        EXPECT_GT(OpenLink(target, SW_SHOW), 32);
        QStringList expected = c.expected;
        // Replaces within strings too, so "--url=TARGET" becomes one argument with the target
        // inside.
        expected.replaceInStrings(QStringLiteral("TARGET"), target);
        // The substitute text matches no case, so a timeout fails with a readable message.
        EXPECT_EQ(RecordedArguments().value_or(QStringList{QStringLiteral("<nothing recorded>")}), expected);
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(OpenLinkTest, AHostileTargetReachesTheBrowserAsOneArgumentAndRunsNothing) {
    m_desktopAccepts = false;
    RegisterBrowser(QStringLiteral("RECORDER %u"));
    const QString marker = m_dir.Path(QStringLiteral("ran"));
    // arg() fills in every %1, so a shell that interpreted any of these commands would create the
    // marker file.
    const QString target =
        QStringLiteral("https://www.example.org/a b \"quoted\" 'single'; $(touch %1) `touch %1` | "
                       "touch %1 && touch %1")
            .arg(marker);
    EXPECT_GT(OpenLink(target, SW_SHOW), 32);
    EXPECT_EQ(RecordedArguments().value_or(QStringList()), QStringList{target});
    // Checked after the record has arrived, when the browser is known to have been started.
    EXPECT_FALSE(QFile::exists(marker));

    // The same for a local file whose name is made of such text: still one argument.
    QFile::remove(m_dir.Path(QStringLiteral("fake browser/argv")));
    // The file has to exist, or OpenLink would stop at the not-found check. The browser is
    // expected to get the plain path, not a file URL.
    const QString file = m_dir.Write(QStringLiteral("a b; $(touch ran).html"), "<p>x</p>");
    EXPECT_GT(OpenLink(file, SW_SHOW), 32);
    EXPECT_EQ(RecordedArguments().value_or(QStringList()), QStringList{file});
}

// Needs no fixture, since SplitExec only turns text into a list. Field codes come back untouched;
// filling them in is a separate step.
TEST(OpenLinkExec, SplittingResolvesQuotesAndEscapes) {
    using open_link_detail::SplitExec;
    EXPECT_EQ(SplitExec(QStringLiteral("browser  %u")), (QStringList{"browser", "%u"}));
    EXPECT_EQ(SplitExec(QStringLiteral("\"/opt/my browser/run\" --x \"a \\\"b\\\" \\\\ c\" %U")),
              (QStringList{"/opt/my browser/run", "--x", "a \"b\" \\ c", "%U"}));
    // A pair of quotes with nothing between them is still an argument, while blanks alone give
    // none.
    EXPECT_EQ(SplitExec(QStringLiteral("run \"\" tail")), (QStringList{"run", "", "tail"}));
    EXPECT_TRUE(SplitExec(QStringLiteral("   ")).isEmpty());
}

TEST_F(OpenLinkTest, ErrorTextsAndTheirReport) {
    const std::vector<std::pair<int, QString>> cases = {
        {2, QStringLiteral("The specified file was not found.")},
        {26, QStringLiteral("A sharing violation occurred. ")},
        {31, QStringLiteral("There is no application associated\nwith the given filename extension.")},
        {0, QStringLiteral("The operating system is out\nof memory or resources.")},
        {4, QStringLiteral("Unknown Error (4) occurred.")},
        {33, QStringLiteral("Unknown Error (33) occurred.")},
    };
    // Codes without a text of their own, 4 and 33 here, get the general one with the number filled
    // in.
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(OpenErrorText(code), text) << code;
        // Cleared for each code so that exactly one message is expected; m_icons keeps growing,
        // hence last() below.
        m_messages.clear();
        ShowOpenError(code);
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_EQ(m_messages.first(), QStringLiteral("Unable to open hyperlink:\n\n") + text);
        EXPECT_EQ(m_icons.last(), QMessageBox::Warning);
    }
}

} // namespace
