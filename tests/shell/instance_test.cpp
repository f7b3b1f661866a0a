// One program per user: a second start with files or RFCs hands them to the program running, which
// opens them, and ends at once; the socket is the test's own, in a runtime folder of its own. The
// channel still takes the message of files alone that earlier programs send.
#include "gui_test_support.h"

#include "command_line.h"
#include "instance_channel.h"
#include "quillet_app.h"

#include "library_settings.h"
#include "recent_file_list.h"
#include "rfc_library.h"

#include <QDataStream>
#include <QFileInfo>

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using gui_test::AppTest;

class InstanceTest : public AppTest {
protected:
    // The program as a second start, in the test's runtime folder, so that it finds this test's
    // socket and no other.
    QProcess* StartSecond(const QStringList& arguments) {
        auto* process = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A second start that failed to hand over would run on its own: never on the user's settings.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtime.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_runtime.filePath(QStringLiteral("data")));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_files.Path(QString()));
        process->start(QStringLiteral(SCRIVOLO_EXE), arguments);
        return process;
    }
    QString SocketName() const {
        return QDir(m_runtime.path()).filePath(QStringLiteral("scrivolo-instance"));
    }
    QStringList OpenNames() const {
        QStringList names;
        for (const auto& doc : Template()->GetDocuments())
            names << QFileInfo(doc->GetPathName()).fileName();
        names.sort();
        return names;
    }
    QTemporaryDir m_runtime;
};

TEST_F(InstanceTest, ASecondStartHandsItsFilesToTheRunningProgramAndEnds) {
    ASSERT_TRUE(m_runtime.isValid());
    const QByteArray text = gui_test::MakeRfc({}).bytes;
    m_files.Write(QStringLiteral("a.txt"), text);
    m_files.Write(QStringLiteral("b.txt"), text);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_app->ListenForLaterStarts(SocketName()));

    // Names relative to the second start's own folder.
    std::unique_ptr<QProcess> second(StartSecond({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    ASSERT_TRUE(gui_test::WaitFor([&] { return second->state() == QProcess::NotRunning; }, 20000))
        << second->readAllStandardError().toStdString();
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    ASSERT_TRUE(gui_test::WaitFor([&] { return Template()->GetDocuments().size() == 2; }));
    EXPECT_EQ(OpenNames(), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(m_app->RecentFileList()->GetSize(), 2);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
}

TEST_F(InstanceTest, ASecondStartHandsItsRfcsToTheRunningProgramWhichOpensThemFromItsLibrary) {
    ASSERT_TRUE(m_runtime.isValid());
    QTemporaryDir library;
    QTemporaryDir user;
    ASSERT_TRUE(library.isValid() && user.isValid());
    CRfcLibrary::SetUserFolder(user.filePath(QStringLiteral("rfc")));
    CLibrarySettings settings = CLibrarySettings::Load();
    settings.folders = QStringList{library.path()};
    // Whatever is not in the library would be fetched from here, where nothing answers.
    settings.rfcBaseUrl = QStringLiteral("http://127.0.0.1:9/rfc/");
    settings.draftBaseUrl = QStringLiteral("http://127.0.0.1:9/id/");
    settings.Store();
    const QByteArray text = gui_test::MakeRfc({}).bytes;
    for (const char* name : {"rfc1234.txt", "draft-test-thing-01.txt"}) {
        QFile file(library.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    m_files.Write(QStringLiteral("a.txt"), text);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_app->ListenForLaterStarts(SocketName()));

    std::unique_ptr<QProcess> second(
        StartSecond({QStringLiteral("--rfc"), QStringLiteral("1234"),
                     QStringLiteral("--rfc=draft-test-thing-01"), QStringLiteral("a.txt")}));
    const bool ended = gui_test::WaitFor([&] { return second->state() == QProcess::NotRunning; }, 20000);
    EXPECT_TRUE(ended) << "the second start runs on its own";
    if (ended) {
        EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
        EXPECT_TRUE(gui_test::WaitFor([&] { return Template()->GetDocuments().size() == 3; }));
        EXPECT_EQ(OpenNames(), (QStringList{"a.txt", "draft-test-thing-01.txt", "rfc1234.txt"}));
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    }
    CRfcLibrary::SetUserFolder(QString());
}

// A message as the channel's client writes it: the length, then the body.
QByteArray Framed(const QByteArray& body) {
    QByteArray message;
    QDataStream head(&message, QIODevice::WriteOnly);
    head.setVersion(QDataStream::Qt_6_0);
    head << static_cast<quint32>(body.size());
    return message + body;
}

TEST_F(InstanceTest, TheChannelTakesFilesAloneAsEarlierProgramsSendThemAndFilesWithRfcNames) {
    ASSERT_TRUE(m_runtime.isValid());
    QList<QByteArray> gotFiles;
    QStringList gotNames;
    int calls = 0;
    CInstanceChannel channel([&](const QList<QByteArray>& files, const QStringList& names) {
        gotFiles = files;
        gotNames = names;
        ++calls;
    });
    ASSERT_TRUE(channel.Listen(SocketName()));

    const auto body = [](const QByteArray& magic, const QList<QByteArray>& files, const QStringList* names,
                         quint32 nameCount) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << magic << static_cast<quint32>(files.size());
        for (const QByteArray& file : files)
            out << file;
        if (names != nullptr) {
            out << nameCount;
            for (const QString& name : *names)
                out << name;
        }
        return bytes;
    };
    const QStringList names{QStringLiteral("RFC9110"), QStringLiteral("draft-ietf-quic-http-34")};
    struct Case {
        const char* name;
        QByteArray message;
        bool taken;
        QList<QByteArray> files;
        QStringList names;
    };
    const Case cases[] = {
        {"files alone, as earlier programs send them",
         Framed(body("scrivolo-open-1", {"/tmp/a.txt", "/tmp/b.txt"}, nullptr, 0)),
         true,
         {"/tmp/a.txt", "/tmp/b.txt"},
         {}},
        {"files and RFC names",
         Framed(body("scrivolo-open-2", {"/tmp/a.txt"}, &names, 2)),
         true,
         {"/tmp/a.txt"},
         names},
        {"RFC names alone", Framed(body("scrivolo-open-2", {}, &names, 2)), true, {}, names},
        {"more names counted than sent", Framed(body("scrivolo-open-2", {}, &names, 3)), false, {}, {}},
        {"a count of names past any message",
         Framed(body("scrivolo-open-2", {}, &names, 0xFFFFFFFFu)),
         false,
         {},
         {}},
        {"another program's magic",
         Framed(body("scrivolo-open-9", {"/tmp/a.txt"}, nullptr, 0)),
         false,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        QLocalSocket client;
        client.connectToServer(SocketName());
        ASSERT_TRUE(client.waitForConnected(2000));
        client.write(c.message);
        client.flush();
        ASSERT_TRUE(gui_test::WaitFor(
            [&] { return client.bytesAvailable() > 0 || client.state() == QLocalSocket::UnconnectedState; }));
        char answer = 0;
        EXPECT_EQ(client.getChar(&answer) && answer == 'k', c.taken);
        EXPECT_EQ(calls, c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(gotFiles, c.files);
            EXPECT_EQ(gotNames, c.names);
        }
    }

    // What the client sends is read back as it was given, with RFC names and without.
    for (const QStringList& sent : {QStringList{}, names}) {
        calls = 0;
        std::atomic<bool> taken{false};
        std::thread client([&] {
            taken = CInstanceChannel::HandOver(SocketName(), {QByteArray("/tmp/c.txt")}, sent, 5000);
        });
        const bool arrived = gui_test::WaitFor([&] { return calls == 1; });
        client.join();
        EXPECT_TRUE(taken);
        ASSERT_TRUE(arrived);
        EXPECT_EQ(gotFiles, QList<QByteArray>{"/tmp/c.txt"});
        EXPECT_EQ(gotNames, sent);
    }
}

TEST_F(InstanceTest, TheChannelIsTakenOverFromAProgramGoneAndRefusesForeignMessages) {
    ASSERT_TRUE(m_runtime.isValid());
    ASSERT_TRUE(Start());
    // A socket file that nobody listens on any more, as a program that ended abruptly leaves it.
    {
        QLocalServer gone;
        gone.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(gone.listen(SocketName()));
        ASSERT_TRUE(QFileInfo::exists(SocketName()));
    }
    QFile leftover(SocketName());
    if (!leftover.exists()) {
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.close();
    }
    EXPECT_FALSE(CInstanceChannel::HandOver(SocketName(), {}, 500));
    ASSERT_TRUE(m_app->ListenForLaterStarts(SocketName()));

    // A second channel does not steal the name of one that answers.
    CInstanceChannel rival([](const QList<QByteArray>&, const QStringList&) {});
    EXPECT_FALSE(rival.Listen(SocketName()));

    // Something that is not our message gets no answer and opens nothing.
    QLocalSocket stranger;
    stranger.connectToServer(SocketName());
    ASSERT_TRUE(stranger.waitForConnected(2000));
    stranger.write(QByteArray("\x00\x00\x00\x05hello", 9));
    stranger.flush();
    ASSERT_TRUE(gui_test::WaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(Template()->GetDocuments().empty());

    // Our own message of a file that is not there: taken, and said as the open path says it.
    const QByteArray missing = QFile::encodeName(m_files.Path(QStringLiteral("missing.txt")));
    std::atomic<bool> taken{false};
    std::thread client([&] { taken = CInstanceChannel::HandOver(SocketName(), {missing}, 5000); });
    const bool said = gui_test::WaitFor([&] { return !m_messages.isEmpty(); });
    client.join();
    EXPECT_TRUE(taken);
    ASSERT_TRUE(said);
    EXPECT_TRUE(m_messages.first().contains(QStringLiteral("missing.txt")))
        << m_messages.first().toStdString();
}

// A hand-over of many files opens them a few per turn of the event loop, so that the window paints in
// between, and says every file that is not there in one message at the end, not one box each.
TEST_F(InstanceTest, HandedOverFilesOpenInSlicesAndTheMissingOnesAreSaidOnce) {
    ASSERT_TRUE(m_runtime.isValid());
    const QByteArray text = gui_test::MakeRfc({}).bytes;
    QStringList arguments;
    constexpr int kPresent = 10;
    constexpr int kMissing = 30;
    for (int i = 0; i < kPresent; ++i)
        arguments << QFileInfo(m_files.Write(QStringLiteral("here%1.txt").arg(i), text)).fileName();
    for (int i = 0; i < kMissing; ++i)
        arguments << QStringLiteral("missing%1.txt").arg(i);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_app->ListenForLaterStarts(SocketName()));

    // The documents open as each turn of the event loop finds them.
    std::vector<std::size_t> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        const std::size_t now = Template()->GetDocuments().size();
        if (seen.empty() || seen.back() != now)
            seen.push_back(now);
    });
    watch.start(0);
    std::unique_ptr<QProcess> second(StartSecond(arguments));
    ASSERT_TRUE(gui_test::WaitFor([&] { return second->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second->exitCode(), 0) << second->readAllStandardError().toStdString();
    ASSERT_TRUE(gui_test::WaitFor([&] { return !m_messages.isEmpty(); }, 10000));
    QTest::qWait(50);
    watch.stop();

    EXPECT_EQ(Template()->GetDocuments().size(), std::size_t{kPresent});
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'\n').toStdString();
    const QString& message = m_messages.first();
    EXPECT_TRUE(message.contains(QStringLiteral("missing0.txt"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("missing19.txt"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("and 10 more."))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("here"))) << message.toStdString();
    // Some turn saw part of the files open, and none saw more than a slice come at once.
    const bool partly =
        std::any_of(seen.begin(), seen.end(), [](std::size_t n) { return n > 0 && n < kPresent; });
    EXPECT_TRUE(partly) << "counts seen: " << ::testing::PrintToString(seen);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i] - seen[i - 1], std::size_t{CQuilletApp::HAND_OVER_SLICE})
            << ::testing::PrintToString(seen);
}

// One hand-over is at most a mebibyte: a start with more is told so and ends, and the running program
// hears nothing of it; a message over the cap that reaches the socket anyway is refused unread.
TEST_F(InstanceTest, AHandOverOverTheCapIsRefusedAtBothEnds) {
    ASSERT_TRUE(m_runtime.isValid());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_app->ListenForLaterStarts(SocketName()));
    struct Case {
        const char* name;
        int arguments;
        int bytes;
        int exitCode;
    };
    // Each argument stays under the system's limit for one; together they pass the cap or not.
    for (const Case& c : {Case{"just under the cap", 8, 120000, 0}, Case{"over the cap", 10, 120000, 2}}) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        QStringList arguments;
        for (int i = 0; i < c.arguments; ++i)
            arguments << QString(c.bytes, QLatin1Char('a' + i));
        std::unique_ptr<QProcess> second(StartSecond(arguments));
        ASSERT_TRUE(gui_test::WaitFor([&] { return second->state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(second->exitCode(), c.exitCode) << second->readAllStandardError().toStdString();
        if (c.exitCode == 0) {
            // Taken: the names are no files, said once, each shortened.
            ASSERT_TRUE(gui_test::WaitFor([&] { return !m_messages.isEmpty(); }));
            EXPECT_EQ(m_messages.size(), 1);
            EXPECT_LT(m_messages.first().size(), 20 * 210 + 200);
        } else {
            EXPECT_TRUE(second->readAllStandardError().contains("1048576 bytes"));
            QTest::qWait(100);
            EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
        }
    }
    EXPECT_TRUE(Template()->GetDocuments().empty());

    // A header announcing more than the cap: the connection is dropped without an answer.
    QLocalSocket stranger;
    stranger.connectToServer(SocketName());
    ASSERT_TRUE(stranger.waitForConnected(2000));
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << static_cast<quint32>(CInstanceChannel::MAX_HAND_OVER + 1);
    stranger.write(header + QByteArray(4096, 'x'));
    stranger.flush();
    ASSERT_TRUE(gui_test::WaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(stranger.bytesAvailable(), 0);
    EXPECT_FALSE(CInstanceChannel::FitsHandOver({QByteArray(CInstanceChannel::MAX_HAND_OVER, 'x')}, {}));
    EXPECT_TRUE(CInstanceChannel::FitsHandOver({QByteArray(4096, 'x')}, {}));
}

// Copies started at the same moment end as one program: one takes the lock beside the socket and
// listens, the others hand their files to it and end. Real processes, as a desktop starts them.
TEST_F(InstanceTest, CopiesStartedTogetherBecomeOneProgram) {
    ASSERT_TRUE(m_runtime.isValid());
    const QByteArray text = gui_test::MakeRfc({}).bytes;
    for (const int copies : {2, 5, 10}) {
        SCOPED_TRACE(copies);
        std::vector<std::unique_ptr<QProcess>> started;
        for (int i = 0; i < copies; ++i) {
            const QString name = QStringLiteral("copy%1-%2.txt").arg(copies).arg(i);
            m_files.Write(name, text);
            // No tip of the day: a dialog is no part of this.
            started.emplace_back(StartSecond({QStringLiteral("/embedding"), name}));
        }
        auto running = [&] {
            int n = 0;
            for (const auto& process : started)
                n += process->state() != QProcess::NotRunning ? 1 : 0;
            return n;
        };
        const bool settled = gui_test::WaitFor([&] { return running() <= 1; }, 60000);
        EXPECT_TRUE(settled) << running() << " programs run";
        ASSERT_EQ(running(), 1);
        for (const auto& process : started)
            if (process->state() == QProcess::NotRunning) {
                EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
            }
        // The one left listens for the starts to come.
        EXPECT_TRUE(CInstanceChannel::HandOver(SocketName(), {}, 5000)) << "the program left does not listen";
        for (const auto& process : started)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
    }
}

// Without a runtime folder the socket goes into a folder of the user's own, which a folder of that
// name made by someone else, open to others or a link, never is.
TEST(InstanceName, WithoutARuntimeFolderTheSocketIsInAFolderOfTheUsersOwn) {
    QTemporaryDir temp;
    QTemporaryDir home;
    ASSERT_TRUE(temp.isValid() && home.isValid());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    const QByteArray savedHome = qgetenv("HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString inTemp = temp.filePath(QStringLiteral("scrivolo-%1").arg(getuid()));
    const QString inHome = home.filePath(QStringLiteral(".scrivolo-runtime"));
    const QString socket = QStringLiteral("/scrivolo-instance");
    QDir().mkpath(temp.filePath(QStringLiteral("elsewhere")));

    const struct {
        const char* name;
        std::function<void()> prepare; // what stands at the name in the temporary folder
        QString folder;                // where the socket goes
    } cases[] = {
        {"nothing there: made", [] {}, inTemp},
        {"made before, the user's and closed", [&] { mkdir(QFile::encodeName(inTemp).constData(), 0700); },
         inTemp},
        {"open to others",
         [&] {
             mkdir(QFile::encodeName(inTemp).constData(), 0777);
             chmod(QFile::encodeName(inTemp).constData(), 0777);
         },
         inHome},
        {"a link to a folder of the user's",
         [&] {
             symlink(QFile::encodeName(temp.filePath(QStringLiteral("elsewhere"))).constData(),
                     QFile::encodeName(inTemp).constData());
         },
         inHome},
        {"a file",
         [&] {
             QFile f(inTemp);
             (void)f.open(QIODevice::WriteOnly);
         },
         inHome},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(inTemp);
        QDir(inTemp).removeRecursively();
        QDir(inHome).removeRecursively();
        c.prepare();
        const QString name = CInstanceChannel::DefaultName();
        EXPECT_EQ(name, c.folder + socket);
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(c.folder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
    }
    // A folder of that name owned by someone else is refused (only root can make one to try).
    if (geteuid() == 0) {
        QFile::remove(inTemp);
        QDir(inTemp).removeRecursively();
        QDir(inHome).removeRecursively();
        ASSERT_EQ(mkdir(QFile::encodeName(inTemp).constData(), 0700), 0);
        ASSERT_EQ(chown(QFile::encodeName(inTemp).constData(), 65534, 65534), 0);
        EXPECT_EQ(CInstanceChannel::DefaultName(), inHome + socket);
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemp);
    qputenv("HOME", savedHome);
    if (savedTemp.isEmpty())
        qunsetenv("TMPDIR");
}

TEST(InstanceCommandLine, NewInstanceIsAnOptionOfTheTable) {
    char program[] = "scrivolo";
    char option[] = "--new-instance";
    char file[] = "rfc1.txt";
    char* argv[] = {program, option, file, nullptr};
    const CCommandLineInfo info = CCommandLineInfo::Parse(3, argv);
    EXPECT_TRUE(info.m_strError.isEmpty()) << info.m_strError.toStdString();
    EXPECT_TRUE(info.m_bNewInstance);
    ASSERT_EQ(info.m_files.size(), 1);
    EXPECT_TRUE(CommandLineUsage().contains(QStringLiteral("--new-instance")));
}

} // namespace
