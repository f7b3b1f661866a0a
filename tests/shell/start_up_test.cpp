// What start-up leaves for after the first paint, and what it must still have done when it returns:
// the program's icons read their images only when drawn, yet draw what an icon read whole would; the
// tip of the day that does not show moves the tips on once the window has painted; the values that
// start-up writes are in the settings file when it returns.
#include "gui_test_support.h"
#include "icons.h"
#include "tip_of_day_dlg.h"

#include <QIcon>
#include <QImage>

#include <utility>

namespace {

using gui_test::AppTest;

QIcon WholeIcon(const QString& name) {
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addFile(QStringLiteral(":/icons/png/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

TEST(ResourceIconTest, DrawsAtEverySizeAndModeWhatTheWholeIconDraws) {
    for (const char* name : {"back", "app", "tree-item"}) {
        SCOPED_TRACE(name);
        const QIcon whole = WholeIcon(QString::fromLatin1(name));
        const QIcon icon = LoadResourceIcon(name);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), whole.availableSizes());
        // Below, between and above the sizes of the images, and each of them.
        for (int size : {12, 16, 20, 24, 30, 32, 40, 48, 64}) {
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                SCOPED_TRACE(size);
                SCOPED_TRACE(static_cast<int>(mode));
                EXPECT_EQ(icon.actualSize(QSize(size, size), mode),
                          whole.actualSize(QSize(size, size), mode));
                const QImage drawn = icon.pixmap(QSize(size, size), mode).toImage();
                const QImage expected = whole.pixmap(QSize(size, size), mode).toImage();
                EXPECT_EQ(drawn.size(), expected.size());
                EXPECT_TRUE(drawn == expected);
            }
        }
    }
    EXPECT_TRUE(LoadResourceIcon("no-such-icon").isNull());
}

class StartUpTest : public AppTest {
protected:
    static std::uint32_t FilePos() {
        return CProfile::GetProfileInt(QStringLiteral("Tip"), QStringLiteral("FilePos"), 77777);
    }
};

TEST_F(StartUpTest, ATipThatDoesNotShowMovesOnOnceTheWindowHasPainted) {
    const auto storeFilePos = [](std::uint32_t pos) {
        CProfile::WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("FilePos"), pos);
    };
    storeFilePos(0);
    m_app = std::make_unique<CQuilletApp>();
    ASSERT_TRUE(m_app->InitInstance(CCommandLineInfo::Parse(QStringList{})));
    // Nothing has moved the tips on while start-up ran. Tips of the test's own, and where one tip
    // from their start leaves the reading:
    EXPECT_EQ(FilePos(), 0u);
    const QString programDir = std::exchange(g_strProgramDir, m_files.Path(QString()) + u'/');
    m_files.Write(QStringLiteral("tips.txt"), "; tips\nThe first tip.\nThe second tip.\n");
    { CTipOfDayDlg dlg; }
    const std::uint32_t afterOne = FilePos();
    ASSERT_NE(afterOne, 0u);
    storeFilePos(0);
    // Once the window has painted, start-up's own tip moves them on by one.
    EXPECT_TRUE(gui_test::WaitFor([] { return FilePos() != 0; }));
    EXPECT_EQ(FilePos(), afterOne);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'|').toStdString();
    g_strProgramDir = programDir;
}

TEST_F(StartUpTest, WhatStartUpWritesIsInTheFileWhenItReturns) {
    const QString file = m_files.Write(QStringLiteral("rfc.txt"), "1.  Introduction\n   Text.\n");
    m_app = std::make_unique<CQuilletApp>();
    ASSERT_TRUE(m_app->InitInstance(CCommandLineInfo::Parse(QStringList{file})));
    const QByteArray stored = gui_test::FixtureDir::Read(CProfile::StorageFilePath());
    EXPECT_TRUE(stored.contains(QByteArrayLiteral("[Recent%20File%20List]"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QFile::encodeName(QFileInfo(file).fileName()))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QByteArrayLiteral("DefaultsWritten=1"))) << stored.toStdString();
}

} // namespace
