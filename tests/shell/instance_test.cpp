// One program per user: a second start with files hands them to the program running, which opens
// them, and ends at once; the socket is the test's own, in a runtime folder of its own.
#include "gui_test_support.h"

#include "command_line.h"
#include "instance_channel.h"

#include "recent_file_list.h"
#include <QFileInfo>

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include <atomic>
#include <thread>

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
    CInstanceChannel rival([](const QList<QByteArray>&) {});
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
