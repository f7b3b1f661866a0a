// Opening files from the command line and the open path: an open file is activated rather than read
// again, a file that cannot be opened is reported and leaves no window, and the keys of commands
// that must do nothing (Save, New) do nothing.
#include "gui_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

using gui_test::AppTest;

const QByteArray kText = "1.  Introduction\n   Some text.\n\f\nRFC 9999    Header\n\n2.  Next\n";

class OpenFilesTest : public AppTest {};

TEST_F(OpenFilesTest, StartedWithAFileOpensIt) {
    const QString path = m_files.Write(QStringLiteral("rfc9999.txt"), kText);
    ASSERT_TRUE(QFileInfo(path).isAbsolute());
    ASSERT_TRUE(Start({path}));
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(Template()->GetDocuments().front()->GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(Main()->GetMenuId(), IDR_QUILLTYPE);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(OpenFilesTest, StartedWithoutArgumentsOpensNoWindow) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frames().empty());
    EXPECT_TRUE(Template()->GetDocuments().empty());
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(Main()->isVisible());
}

TEST_F(OpenFilesTest, OpeningAnOpenFileActivatesItsWindow) {
    const QString a = m_files.Write(QStringLiteral("docs/a.txt"), kText);
    const QString b = m_files.Write(QStringLiteral("docs/b.txt"), kText);
    ASSERT_TRUE(Start({a, b}));
    ASSERT_EQ(Template()->GetDocuments().size(), 2u);
    CDocument* docA = Template()->FindDocument(a);
    ASSERT_NE(docA, nullptr);
    CChildFrame* frameA = dynamic_cast<CChildFrame*>(docA->GetFirstView()->GetParentFrame());
    ASSERT_NE(ActiveFrame(), frameA);

    const QString sameA[] = {a, m_files.Path(QStringLiteral("docs/../docs/./a.txt"))};
    for (const QString& spelling : sameA) {
        SCOPED_TRACE(spelling.toStdString());
        m_app->OpenDocumentFile(b);
        ASSERT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() != frameA; }));
        EXPECT_EQ(m_app->OpenDocumentFile(spelling), docA);
        EXPECT_TRUE(gui_test::WaitFor([&] { return ActiveFrame() == frameA; }));
        EXPECT_EQ(Template()->GetDocuments().size(), 2u);
        EXPECT_EQ(Frames().size(), 2u);
        EXPECT_EQ(docA->GetViews().size(), 1u);
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(OpenFilesTest, SameFileTwiceOnTheCommandLineOpensOneDocument) {
    const QString a = m_files.Write(QStringLiteral("a.txt"), kText);
    ASSERT_TRUE(Start({a, a}));
    EXPECT_EQ(Template()->GetDocuments().size(), 1u);
    EXPECT_EQ(Frames().size(), 1u);
}

TEST_F(OpenFilesTest, FileThatCannotBeOpenedIsReportedAndLeavesNoWindow) {
    ASSERT_TRUE(Start());
    QDir().mkpath(m_files.Path(QStringLiteral("folder")));
    const QString paths[] = {m_files.Path(QStringLiteral("missing.txt")),
                             m_files.Path(QStringLiteral("folder"))};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        m_messages.clear();
        EXPECT_EQ(OpenFile(path), nullptr);
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages.front().contains(path)) << m_messages.front().toStdString();
        EXPECT_TRUE(Frames().empty());
        EXPECT_TRUE(Template()->GetDocuments().empty());
        EXPECT_EQ(Main()->GetMenuId(), IDR_MAINFRAME);
    }
}

// A pipe, a terminal or a device may never reach its end: opening one would block the program before
// any window appears. Only regular files open, under any path and through any link.
TEST_F(OpenFilesTest, OnlyARegularFileOpens) {
    ASSERT_TRUE(Start());
    const QString fifo = m_files.Path(QStringLiteral("pipe.txt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = m_files.Path(QStringLiteral("link-to-pipe.txt"));
    ASSERT_TRUE(QFile::link(fifo, link));
    QStringList paths = {fifo, link};
    for (const char* device : {"/dev/null", "/dev/zero", "/dev/tty"})
        if (QFileInfo::exists(QString::fromLatin1(device)))
            paths << QString::fromLatin1(device);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        m_messages.clear();
        EXPECT_EQ(OpenFile(path), nullptr);
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages.front().contains(path)) << m_messages.front().toStdString();
        EXPECT_TRUE(Frames().empty());
        EXPECT_TRUE(Template()->GetDocuments().empty());
    }
}

// A file under /proc states a length of 0 but holds text: it is read to its end.
TEST_F(OpenFilesTest, FileThatStatesLengthZeroIsReadToItsEnd) {
    const QString path = QStringLiteral("/proc/self/status");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no /proc";
    ASSERT_EQ(QFileInfo(path).size(), 0);
    ASSERT_TRUE(Start({path}));
    ASSERT_EQ(Frames().size(), 1u);
    CQuilletView* view = ViewOf(Frames().front());
    const QString text = view->document()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Name:"))) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nPid:")));
    EXPECT_TRUE(view->GetDocument()->IsLoaded());
    EXPECT_TRUE(m_messages.isEmpty());
}

// /proc/self/pagemap opens in the window as scrivolo-text reads it: one rule for the kernel's files.
TEST_F(OpenFilesTest, AKernelFileThatReadsInBlocksOpensAsTheTextToolReadsIt) {
    const QString path = QStringLiteral("/proc/self/pagemap");
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << "no /proc";
    ASSERT_TRUE(Start({path}));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_TRUE(ViewOf(Frames().front())->GetDocument()->IsLoaded());
}

// Opening a file that is open already comes back to its window, unless the file changed on disk
// since it was read (rewritten in place, replaced by another, its time set): then it is read anew,
// and its one window shows what the file holds now.
TEST_F(OpenFilesTest, OpeningAFileChangedOnDiskReadsItAnew) {
    ASSERT_TRUE(Start());
    const QByteArray before = "1.  Before\n\n   The text as it was.\n";
    const QByteArray after = "1.  Afterwards\n\n   The text as is.\n";
    ASSERT_EQ(before.size(), after.size()) << "the same size, so that only the other signs tell";
    const auto setTime = [](const QString& path, std::time_t when) {
        const struct timeval times[2] = {{when, 0}, {when, 0}};
        return utimes(QFile::encodeName(path).constData(), times) == 0;
    };
    const std::time_t past = std::time(nullptr) - 3600;
    const struct {
        const char* name;
        std::function<bool(const QString&)> change; // false: the change could not be made
        bool reread;
    } cases[] = {
        {"unchanged", [](const QString&) { return true; }, false},
        {"rewritten, longer",
         [&](const QString& path) {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write(after + "more\n") > 0 &&
                    (f.close(), setTime(path, past));
         },
         true},
        // The same inode and size: only the time tells.
        {"rewritten in place, same size, another time",
         [&](const QString& path) {
             QFile f(path);
             return f.open(QIODevice::WriteOnly) && f.write(after) == after.size() &&
                    (f.close(), setTime(path, past + 7));
         },
         true},
        {"replaced by another file of the same size and time",
         [&](const QString& path) {
             const QString other = path + QStringLiteral(".new");
             QFile f(other);
             if (!f.open(QIODevice::WriteOnly) || f.write(after) != after.size())
                 return false;
             f.close();
             return setTime(other, past) && std::rename(QFile::encodeName(other).constData(),
                                                        QFile::encodeName(path).constData()) == 0;
         },
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_files.Write(QStringLiteral("changing%1.txt").arg(++n), before);
        ASSERT_TRUE(setTime(path, past));
        CDocument* first = OpenFile(path);
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(c.change(path));
        CDocument* second = OpenFile(path);
        ASSERT_NE(second, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::size_t windows = 0;
        for (CChildFrame* frame : Frames())
            if (ViewOf(frame)->GetDocument() == second)
                ++windows;
        EXPECT_EQ(windows, 1u);
        int documents = 0;
        for (const auto& doc : Template()->GetDocuments())
            documents += QFileInfo(doc->GetPathName()).fileName() == QFileInfo(path).fileName() ? 1 : 0;
        EXPECT_EQ(documents, 1) << "one document for the file";
        CChildFrame* active = ActiveFrame();
        ASSERT_NE(active, nullptr);
        const QString text = ViewOf(active)->document()->toPlainText();
        EXPECT_EQ(text.contains(QStringLiteral("Afterwards")), c.reread) << text.toStdString();
        EXPECT_EQ(second == first, !c.reread);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    }
}

TEST_F(OpenFilesTest, StartedWithAMissingFileReportsItAndEnds) {
    const QString missing = m_files.Path(QStringLiteral("missing.txt"));
    EXPECT_FALSE(Start({missing}));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.front().contains(missing));
    EXPECT_TRUE(Template()->GetDocuments().empty());
}

TEST_F(OpenFilesTest, SaveLeavesTheFileAsItWas) {
    // Bytes that a rewrite would change: lone carriage returns, CR LF, LF, a form feed, a zero byte.
    static const char raw[] = "1.  Title\r\nbody\rmore\n\f\n\x01\x93 end\0tail";
    const QByteArray bytes(raw, sizeof raw - 1);
    const QString path = m_files.Write(QStringLiteral("rfc.txt"), bytes);
    const QDateTime modified = QFileInfo(path).lastModified();
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(Activate());
    gui_test::ModalWatch watch;

    EXPECT_TRUE(Main()->ExecuteCommand(ID_FILE_SAVE)) << "the document takes the command and does nothing";
    QAction* save = Main()->GetAction(ID_FILE_SAVE);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_S)));
    Main()->UpdateAllCommands();
    QSignalSpy triggered(save, &QAction::triggered);
    CQuilletView* view = ViewOf(ActiveFrame());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1) << "Ctrl+S reached the command";
    QCoreApplication::processEvents();

    EXPECT_EQ(gui_test::FixtureDir::Read(path), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"rfc.txt"});
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(watch.Seen().isEmpty()) << watch.Seen().join(' ').toStdString();
    EXPECT_EQ(Frames().size(), 1u);
}

TEST_F(OpenFilesTest, FileNewOpensNothingAndSaysNothing) {
    const QString path = m_files.Write(QStringLiteral("rfc.txt"), kText);
    for (const bool withDocument : {false, true}) {
        SCOPED_TRACE(withDocument);
        ASSERT_TRUE(withDocument ? Start({path}) : Start());
        ASSERT_TRUE(Activate());
        gui_test::ModalWatch watch;
        const std::size_t frames = Frames().size();

        Main()->ExecuteCommand(ID_FILE_NEW);
        QAction* fileNew = Main()->GetAction(ID_FILE_NEW);
        ASSERT_NE(fileNew, nullptr);
        Main()->UpdateAllCommands();
        ASSERT_TRUE(fileNew->isEnabled());
        QSignalSpy triggered(fileNew, &QAction::triggered);
        QWidget* target = withDocument ? static_cast<QWidget*>(ViewOf(ActiveFrame())) : Main();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(triggered.count(), 1) << "Ctrl+N reached the command";
        QCoreApplication::processEvents();

        EXPECT_EQ(Frames().size(), frames);
        EXPECT_EQ(Template()->GetDocuments().size(), frames);
        EXPECT_TRUE(m_messages.isEmpty());
        EXPECT_TRUE(watch.Seen().isEmpty()) << watch.Seen().join(' ').toStdString();
        Quit();
    }
}

} // namespace
