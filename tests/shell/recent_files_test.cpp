// The recent-file list: kept in the profile section "Recent File List" as File1 to File8, newest
// first, shown in the File menu with at most 30 characters of each path, and there again after a
// restart.
#include "gui_test_support.h"

#include "recent_file_list.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

using gui_test::AppTest;

const QString kSection = QStringLiteral("Recent File List");
const QByteArray kText = "1.  Introduction\n   Some text.\n";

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
