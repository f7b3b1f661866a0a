// The recent-file list: kept in the profile section "Recent File List" as File1 to File8, newest
// first, shown in the File menu with at most 30 characters of each path, and there again after a
// restart.
#include "gui_test_support.h"

#include "recent_file_list.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

using gui_test::AppTest;

const QString kSection = QStringLiteral("Recent File List");
const QByteArray kText = "1.  Introduction\n   Some text.\n";

// Counts the times a file is written anew, as the kernel reports them: put in place by a rename
// (how Qt saves it) or written in place. Opening it for writing without writing does not count.
class WriteCounter {
public:
    explicit WriteCounter(const QString& file) : m_name(QFileInfo(file).fileName().toLocal8Bit()) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(file).path()).constData(),
                              IN_MODIFY | IN_MOVED_TO);
    }
    ~WriteCounter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;
    bool IsValid() const { return m_fd >= 0; }
    // The writes since the last call.
    int Take() {
        int writes = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return writes;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && m_name == event->name)
                    ++writes;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    QByteArray m_name;
    int m_fd = -1;
};

class RecentFilesTest : public AppTest {
protected:
    QStringList Stored() const {
        QStringList files;
        for (int i = 1; i <= 9; ++i)
            files << CProfile::GetProfileString(kSection, QStringLiteral("File%1").arg(i));
        while (!files.isEmpty() && files.back().isEmpty())
            files.removeLast();
        return files;
    }
    // The recent-file entries of the File menu as it opens.
    QList<QAction*> MenuEntries() const {
        QList<QAction*> entries;
        QMenu* file = PrepareMenu(QStringLiteral("&File"));
        if (file == nullptr)
            return entries;
        for (QAction* action : file->actions())
            if (action->isVisible() && action->text().size() > 2 && action->text()[0] == u'&' &&
                action->text()[1].isDigit() && action->text()[2] == u' ')
                entries << action;
        return entries;
    }
    QString Abs(const QString& path) const { return QFileInfo(path).absoluteFilePath(); }
};

TEST_F(RecentFilesTest, EmptyListShowsTheGreyedPlaceholder) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(MenuEntries().isEmpty());
    QAction* placeholder = nullptr;
    for (QAction* action : MenuNamed(QStringLiteral("&File"))->actions())
        if (action->text() == QStringLiteral("Recent File"))
            placeholder = action;
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(placeholder->isEnabled());
}

TEST_F(RecentFilesTest, ListSurvivesARestart) {
    const QString a = m_files.Write(QStringLiteral("a.txt"), kText);
    const QString deep = m_files.Write(
        QStringLiteral("a-long-folder-name/another-long-folder-name/rfc-with-a-longish-name.txt"), kText);
    const QString c = m_files.Write(QStringLiteral("c.txt"), kText);
    ASSERT_TRUE(Start());
    for (const QString& path : {a, deep, c})
        ASSERT_NE(OpenFile(path), nullptr);
    Quit();
    EXPECT_EQ(Stored(), (QStringList{Abs(c), Abs(deep), Abs(a)}));

    ASSERT_TRUE(Start());
    CRecentFileList* list = m_app->RecentFileList();
    ASSERT_EQ(list->GetSize(), 3);
    EXPECT_EQ((*list)[0], Abs(c));
    EXPECT_EQ((*list)[1], Abs(deep));

    const QList<QAction*> entries = MenuEntries();
    ASSERT_EQ(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString shown = entries[i]->text().mid(3);
        EXPECT_TRUE(entries[i]->text().startsWith(QStringLiteral("&%1 ").arg(i + 1)));
        EXPECT_LE(shown.size(), 30) << shown.toStdString();
        EXPECT_EQ(shown, list->GetDisplayName(i));
    }
    const QString deepShown = entries[1]->text().mid(3);
    EXPECT_TRUE(deepShown.endsWith(QStringLiteral("rfc-with-a-longish-name.txt"))) << deepShown.toStdString();
    EXPECT_LT(deepShown.size(), Abs(deep).size());

    // Choosing an entry opens it and puts it first.
    entries[1]->trigger();
    ASSERT_TRUE(gui_test::WaitFor([&] { return !Frames().empty(); }));
    EXPECT_EQ(Template()->GetDocuments().front()->GetPathName(), Abs(deep));
    EXPECT_EQ(Stored(), (QStringList{Abs(deep), Abs(c), Abs(a)}));
}

TEST_F(RecentFilesTest, KeepsTheEightNewest) {
    ASSERT_TRUE(Start());
    QStringList opened;
    for (int i = 1; i <= 9; ++i) {
        const QString path = m_files.Write(QStringLiteral("rfc%1.txt").arg(i), kText);
        ASSERT_NE(OpenFile(path), nullptr);
        opened.prepend(Abs(path));
    }
    // Opening an open file again moves it to the front without a second entry.
    ASSERT_NE(OpenFile(opened[4]), nullptr);
    opened.move(4, 0);
    Quit();
    EXPECT_EQ(Stored(), opened.mid(0, 8));
    EXPECT_FALSE(Stored().contains(m_files.Path(QStringLiteral("rfc1.txt"))));
}

TEST_F(RecentFilesTest, EntryWhoseFileIsGoneIsReportedAndDropped) {
    const QString kept = m_files.Write(QStringLiteral("kept.txt"), kText);
    const QString gone = m_files.Write(QStringLiteral("gone.txt"), kText);
    ASSERT_TRUE(Start());
    ASSERT_NE(OpenFile(kept), nullptr);
    ASSERT_NE(OpenFile(gone), nullptr);
    Quit();
    ASSERT_TRUE(QFile::remove(gone));

    ASSERT_TRUE(Start());
    const QList<QAction*> entries = MenuEntries();
    ASSERT_EQ(entries.size(), 2);
    entries[0]->trigger();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.front().contains(gone));
    EXPECT_TRUE(Frames().empty());
    EXPECT_EQ(m_app->RecentFileList()->GetSize(), 1);
    EXPECT_EQ(MenuEntries().size(), 1);
    Quit();
    EXPECT_EQ(Stored(), QStringList{Abs(kept)});
}

TEST_F(RecentFilesTest, EntryWhoseFileWentWhileItsWindowIsOpenBringsTheWindowForward) {
    const QString gone = m_files.Write(QStringLiteral("gone.txt"), kText);
    const QString other = m_files.Write(QStringLiteral("other.txt"), kText);
    ASSERT_TRUE(Start({gone, other}));
    ASSERT_EQ(Frames().size(), 2u);
    CMDIChildWnd* goneFrame =
        dynamic_cast<CMDIChildWnd*>(Template()->FindDocument(gone)->GetFirstView()->GetParentFrame());
    ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->MDIGetActive() != goneFrame; }));
    ASSERT_TRUE(QFile::remove(gone));

    const QList<QAction*> entries = MenuEntries();
    ASSERT_EQ(entries.size(), 2);
    ASSERT_EQ(m_app->RecentFileList()->operator[](1), Abs(gone));
    entries[1]->trigger();
    EXPECT_TRUE(gui_test::WaitFor([&] { return Main()->MDIGetActive() == goneFrame; }));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    EXPECT_EQ(Frames().size(), 2u);
    EXPECT_EQ(m_app->RecentFileList()->GetSize(), 2);
}

TEST_F(RecentFilesTest, TheSettingsAreWrittenOnceWhenTheListChangesAndNotWhenItDoesNot) {
    const QString a = m_files.Write(QStringLiteral("a.txt"), kText);
    const QString b = m_files.Write(QStringLiteral("b.txt"), kText);
    // A first run leaves the window's place for the next; the run counted changes nothing of it.
    ASSERT_TRUE(Start());
    Quit();
    ASSERT_TRUE(Start());
    const QString store = m_settings.Path() + QStringLiteral("/Morvenic/Scrivolo.ini");
    ASSERT_TRUE(QFileInfo::exists(store));
    WriteCounter writes(store);
    ASSERT_TRUE(writes.IsValid());

    ASSERT_NE(OpenFile(a), nullptr);
    EXPECT_EQ(writes.Take(), 1) << "opening a file";
    ASSERT_NE(OpenFile(b), nullptr);
    EXPECT_EQ(writes.Take(), 1) << "opening another";
    ASSERT_NE(OpenFile(b), nullptr);
    EXPECT_EQ(writes.Take(), 0) << "opening the newest again changes nothing";
    Quit();
    EXPECT_EQ(writes.Take(), 0) << "the list at exit is the list stored";
    EXPECT_EQ(Stored(), (QStringList{Abs(b), Abs(a)}));
}

TEST_F(RecentFilesTest, AnAmpersandInANameShowsAsItselfInTheFileAndWindowMenus) {
    const QString path = m_files.Write(QStringLiteral("R&D.txt"), kText);
    ASSERT_TRUE(Start({path}));
    const QList<QAction*> entries = MenuEntries();
    ASSERT_EQ(entries.size(), 1);
    const QString shown = m_app->RecentFileList()->GetDisplayName(0);
    ASSERT_TRUE(shown.endsWith(QStringLiteral("R&D.txt"))) << shown.toStdString();
    // A single '&' in a menu text marks the next letter as the mnemonic and is not shown.
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&1 ") + QString(shown).replace(u'&', QStringLiteral("&&")));

    QMenu* window = PrepareMenu(QStringLiteral("&Window"));
    ASSERT_NE(window, nullptr);
    QStringList texts;
    for (QAction* action : window->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("&1 R&&D.txt"))) << texts.join(u'|').toStdString();
}

} // namespace
