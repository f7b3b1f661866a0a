// A settings file that is not a regular file, nor a link to one: the program starts, reads what it
// can, says once that the settings cannot be saved, and works on without touching the file.
#include "gui_test_support.h"

#include "command_line.h"
#include "profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using gui_test::AppTest;

// Puts each kind of odd object at the settings path in turn, then takes the whole program through
// a start, a document opened and closed, and a quit. Each case has a temporary storage root of its
// own; the fixture's message list outlives a case, so it is cleared before each start. The checks
// afterwards cover the message count, the object itself and the folder around it.
class SettingsFileTest : public AppTest {};

TEST_F(SettingsFileTest, StartsWithoutSavingAndSaysSoOnce) {
    enum class Kind { Fifo, LinkToFifo, LinkToDevNull, Folder };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"FIFO", Kind::Fifo},
        {"link to a FIFO", Kind::LinkToFifo},
        {"link to /dev/null", Kind::LinkToDevNull},
        {"folder", Kind::Folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        CProfile::SetStorageRoot(root.path());
        const QString file = CProfile::StorageFilePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        const QString fifo = root.filePath(QStringLiteral("fifo"));
        switch (c.kind) {
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            break;
        case Kind::LinkToFifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            ASSERT_TRUE(QFile::link(fifo, file));
            break;
        case Kind::LinkToDevNull:
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), file));
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(file));
            break;
        }
        // What waits in a FIFO is read: here, that the tip of the day stays away.
        int writer = -1;
        if (c.kind == Kind::Fifo || c.kind == Kind::LinkToFifo) {
            // Opening for both reading and writing needs no other process at the far end, where a
            // write-only open with O_NONBLOCK would fail with ENXIO. The descriptor stays open
            // through Start because a pipe drops its unread bytes once the last descriptor on it
            // closes.
            writer = ::open(QFile::encodeName(file).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            const char settings[] = "[Tip]\nStartUp=1\n";
            ASSERT_EQ(::write(writer, settings, sizeof settings - 1),
                      static_cast<ssize_t>(sizeof settings - 1));
        }
        CCommandLineInfo info = CCommandLineInfo::Parse(QStringList{});
        // True only for the FIFO cases, where the StartUp=1 read from the pipe has to keep the tip
        // away; the device and the folder offer no such value.
        info.m_bShowSplash = writer >= 0;
        m_messages.clear();
        ASSERT_TRUE(Start(info));
        if (writer >= 0)
            ::close(writer);
        ASSERT_NE(OpenFixture(QStringLiteral("rfc.txt"), "1.  Introduction\n   Text.\n"), nullptr);
        ASSERT_TRUE(CloseActiveWindow());
        Quit();
        // The count spans start, open, close and quit, so a second complaint from a later save
        // fails as surely as silence does.
        EXPECT_EQ(m_messages.filter(QStringLiteral("cannot save its settings")).size(), 1)
            << m_messages.join(u'|').toStdString();

        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report the FIFO or the device
        // behind it.
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
        switch (c.kind) {
        case Kind::Fifo:
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        case Kind::LinkToFifo:
        case Kind::LinkToDevNull:
            EXPECT_TRUE(S_ISLNK(st.st_mode));
            break;
        case Kind::Folder:
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_TRUE(QDir(file).isEmpty());
            break;
        }
        // Nothing was put beside it either: no second settings file, no copy of one.
        EXPECT_EQ(QDir(QFileInfo(file).path())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(file).fileName()});
        // An intact link is not enough: its target must still be a FIFO, not a regular file
        // written in its place.
        if (c.kind == Kind::LinkToFifo) {
            ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
    }
    // The last root is deleted with its loop pass, so storage goes back to the fixture's own
    // settings before teardown.
    CProfile::SetStorageRoot(m_settings.Path());
}

} // namespace
