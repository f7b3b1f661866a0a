// Saving a library file: on a full filesystem the save fails with the system's reason and leaves no
// file, whether the bytes would fit in a write buffer or not. The filesystem is a 64 KB one of the
// test's own, mounted in a mount namespace that only the test's child process sees.
#include "whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr char kFullFolder[] = "SCRIVOLO_TEST_FULL_FOLDER";

TEST(WholeFileSave, WritesTheBytesAndCreatesTheFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a/b/rfc1.txt"));
    const QByteArray bytes(100000, 'r');
    EXPECT_EQ(SaveWholeFile(path, bytes), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // Below a plain file no folder can be made, whoever runs the test.
    EXPECT_EQ(SaveWholeFile(path + QStringLiteral("/below/rfc2.txt"), bytes),
              QStringLiteral("cannot create the folder"));
}

TEST(WholeFileSave, AFullFilesystemSaysSoAndLeavesNoFile) {
    const QString full = qEnvironmentVariable(kFullFolder);
    if (full.isEmpty()) {
        // The outer run: the same test again, in a child that has a full filesystem of its own.
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty())
            GTEST_SKIP() << "no unshare to make a filesystem of the test's own";
        QTemporaryDir mountPoint;
        ASSERT_TRUE(mountPoint.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kFullFolder), mountPoint.path());
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(
            unshare,
            {QStringLiteral("-r"), QStringLiteral("-m"), QStringLiteral("--propagation"),
             QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 77; "
                            "head -c 1000000 /dev/zero > \"$0/fill\" 2>/dev/null; "
                            "exec \"$1\" --gtest_filter=WholeFileSave.AFullFilesystemSaysSoAndLeavesNoFile"),
             mountPoint.path(), QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray said = child.readAllStandardOutput() + child.readAllStandardError();
        if (child.exitCode() == 77 || said.contains("unshare failed") || said.contains("unshare: "))
            GTEST_SKIP() << "this system lets the test mount no filesystem: " << said.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
        EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
        return;
    }
    const struct {
        const char* name;
        qsizetype size;
    } cases[] = {{"smaller than a write buffer", 100}, {"larger than one", 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(full).filePath(QStringLiteral("rfc1234.txt"));
        EXPECT_EQ(SaveWholeFile(path, QByteArray(c.size, 'x')), QStringLiteral("No space left on device"));
        EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"fill"});
    }
}

} // namespace
