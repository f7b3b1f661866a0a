// The program run as a command: printing a file into a PDF without a display, in either mode, and
// the exit status and message of each way of getting it wrong.
#include "print_fixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <ctime>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using print_test::ExpectPageStart;
using print_test::FootersOn;
using print_test::LinesOf;
using print_test::MakePrintFixture;
using print_test::PdfPage;
using print_test::PrintFixture;
using print_test::PrintFixtureShape;
using print_test::Squeezed;

struct RunResult {
    int exitCode = -1;
    bool crashed = true;
    QString out;
    QString err;
};

class PrintCliTest : public testing::Test {
protected:
    void SetUp() override {
        if (!print_test::PdfToolsPresent())
            GTEST_SKIP() << "pdfinfo and pdftotext are needed to read the printed files";
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("home"))));
    }

    QString Write(const QString& name, const QByteArray& bytes) const {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            << path.toStdString();
        return path;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // Runs the program with no display to be had and a home of its own, so that neither a desktop nor
    // the user's settings take part; the C locale gives A4 paper.
    // childSetup runs in the child before the program starts, to set limits there.
    // extraEnv ("NAME=value") is set on top, a platform or a display to be tried.
    RunResult Scrivolo(const QStringList& arguments, const std::function<void()>& childSetup = {},
                       const QStringList& extraEnv = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        for (const QString& setting : extraEnv)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        const QString home = m_dir.filePath(QStringLiteral("home"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path()); // private to the user, as it must be
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        QProcess process;
        process.setProcessEnvironment(env);
        if (childSetup)
            process.setChildProcessModifier(childSetup);
        process.start(QStringLiteral(SCRIVOLO_EXE), arguments);
        RunResult run;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "scrivolo did not finish: " << arguments.join(u' ').toStdString();
            return run;
        }
        run.crashed = process.exitStatus() != QProcess::NormalExit;
        run.exitCode = process.exitCode();
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    // Prints the fixture into a PDF and reads it back; empty when printing failed.
    QList<PdfPage> PrintFixtureToPdf(const QByteArray& bytes, const QString& mode, const QString& name) {
        const QString file = Write(name + QStringLiteral(".txt"), bytes);
        const QString pdf = Path(name + QStringLiteral(".pdf"));
        QStringList arguments = {QStringLiteral("--print-to-pdf"), pdf};
        if (!mode.isEmpty())
            arguments << QStringLiteral("--mode=") + mode;
        arguments << file;
        const RunResult run = Scrivolo(arguments);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        if (run.crashed || run.exitCode != 0)
            return {};
        const QList<PdfPage> pages = print_test::ReadPdf(pdf);
        EXPECT_EQ(print_test::PdfPageCount(pdf), pages.size());
        return pages;
    }

    QTemporaryDir m_dir;
};

struct PagedCase {
    const char* name;
    PrintFixtureShape shape;
    int sheets;
};

TEST_F(PrintCliTest, OriginalModePrintsEachRfcPageOnASheetOfItsOwn) {
    const PagedCase cases[] = {
        {"ten page breaks", {std::vector<int>(11, 40), false, false, false}, 11},
        {"page breaks in a CR LF file", {{40, 40, 40, 40}, false, true, false}, 4},
        {"a form feed after the last page starts no sheet", {{40, 40, 40}, true, false, false}, 3},
    };
    for (const PagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintFixture f = MakePrintFixture(c.shape);
        const QList<PdfPage> sheets =
            PrintFixtureToPdf(f.bytes, QStringLiteral("original"), QStringLiteral("paged"));
        ASSERT_EQ(sheets.size(), c.sheets);
        const int pages = static_cast<int>(f.body.size());
        for (int p = 1; p <= pages; ++p) {
            const PdfPage& sheet = sheets[p - 1];
            ASSERT_FALSE(sheet.lines.isEmpty());
            if (p == 1)
                EXPECT_EQ(sheet.lines[0].text, Squeezed(f.titleLines[0]));
            else
                ExpectPageStart(sheets, p - 1, f, p);
            EXPECT_EQ(sheet.lines.last().text, Squeezed(f.footers[p - 1])) << "sheet " << p;
            EXPECT_EQ(FootersOn(sheet, f), QList<int>{p}) << "sheet " << p;
            EXPECT_TRUE(print_test::AppearInOrder(sheet.Texts(), f.body[p - 1])) << "sheet " << p;
        }
    }
}

// A print needs no display: a platform chosen by hand that cannot start without one (xcb with no
// display, or with one named that is not there) gives way to the offscreen one, and the run prints.
TEST_F(PrintCliTest, PrintsWhereTheChosenPlatformCannotStart) {
    struct PlatformCase {
        const char* name;
        QStringList env;
        QStringList arguments;
    };
    const PlatformCase cases[] = {
        {"xcb by the environment, no display", {QStringLiteral("QT_QPA_PLATFORM=xcb")}, {}},
        {"xcb by the environment, a display that is not there",
         {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:9999")},
         {}},
        {"xcb by the switch, no display", {}, {QStringLiteral("-platform"), QStringLiteral("xcb")}},
    };
    const PrintFixture f = MakePrintFixture({{40, 40}, false, false, false});
    const QString file = Write(QStringLiteral("platform.txt"), f.bytes);
    for (const PlatformCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = Path(QStringLiteral("platform.pdf"));
        QFile::remove(pdf);
        const RunResult run = Scrivolo(c.arguments + QStringList{QStringLiteral("--print-to-pdf"), pdf,
                                                                 QStringLiteral("--mode=original"), file},
                                       {}, c.env);
        EXPECT_FALSE(run.crashed);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("display"))) << run.err.toStdString();
        const QList<PdfPage> sheets = print_test::ReadPdf(pdf);
        ASSERT_EQ(sheets.size(), 2);
        EXPECT_EQ(sheets[0].lines[0].text, Squeezed(f.titleLines[0]));
        EXPECT_EQ(sheets[1].lines.last().text, Squeezed(f.footers[1]));
    }
}

// Pages that hold nothing but blanks print no sheet, however many form feeds make them.
TEST_F(PrintCliTest, PagesOfBlanksAlonePrintNoSheet) {
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList firstLines; // the first line of each sheet printed
    } cases[] = {
        {"form feeds alone", QByteArray(4000, '\f'), {}},
        {"form feed lines alone", QByteArray("\f\n").repeated(3000), {}},
        {"blank pages between two of text",
         "page one\n" + QByteArray("\f\n  \n\t\n").repeated(2000) + "\f\npage two\n",
         {QStringLiteral("page one"), QStringLiteral("page two")}},
        {"form feeds on a line of text",
         "page one\n" + QByteArray(3000, '\f') + "page two\n",
         {QStringLiteral("page one"), QStringLiteral("page two")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PdfPage> sheets =
            PrintFixtureToPdf(c.bytes, QStringLiteral("original"), QStringLiteral("blank"));
        // A text with no ink still prints its one sheet, blank.
        ASSERT_EQ(sheets.size(), std::max<qsizetype>(1, c.firstLines.size()));
        for (qsizetype s = 0; s < c.firstLines.size(); ++s) {
            ASSERT_FALSE(sheets[s].lines.isEmpty()) << "sheet " << s + 1;
            EXPECT_EQ(sheets[s].lines[0].text, c.firstLines[s]) << "sheet " << s + 1;
        }
    }
}

TEST_F(PrintCliTest, APageLongerThanASheetGoesOnOverMoreSheetsAndTheNextPageStartsAFreshOne) {
    const PrintFixture f = MakePrintFixture({{40, 150, 40}, false, false, false});
    const QList<PdfPage> sheets =
        PrintFixtureToPdf(f.bytes, QStringLiteral("original"), QStringLiteral("long"));
    ASSERT_GE(sheets.size(), 3);
    const int perSheet = print_test::LinesPerSheet(sheets[0]);
    ASSERT_GT(perSheet, 20);
    // Page 2 from its form feed's line to its footer: the line, header, blank, body, three blanks, footer.
    const int page2Lines = 3 + 150 + 4;
    const int page2Sheets = (page2Lines + perSheet - 1) / perSheet;
    ASSERT_GE(page2Sheets, 2) << "the page must not fit on one sheet";
    ASSERT_EQ(sheets.size(), 1 + page2Sheets + 1);

    EXPECT_EQ(FootersOn(sheets[0], f), QList<int>{1});
    ExpectPageStart(sheets, 1, f, 2);
    const QStringList page2 = LinesOf(sheets, 1, page2Sheets);
    EXPECT_TRUE(print_test::AppearInOrder(page2, f.body[1]));
    for (int s = 1; s <= page2Sheets; ++s) {
        EXPECT_FALSE(sheets[s].lines.isEmpty()) << "sheet " << s + 1;
        EXPECT_EQ(FootersOn(sheets[s], f), s == page2Sheets ? QList<int>{2} : QList<int>{})
            << "sheet " << s + 1;
    }
    for (const QString& line : f.body[2])
        EXPECT_FALSE(page2.contains(Squeezed(line))) << line.toStdString();

    ExpectPageStart(sheets, sheets.size() - 1, f, 3);
    EXPECT_TRUE(print_test::AppearInOrder(sheets.last().Texts(), f.body[2]));
    EXPECT_EQ(sheets.last().lines.last().text, Squeezed(f.footers[2]));
}

TEST_F(PrintCliTest, WithoutHeadersAndFootersTheTextFlowsOverAsManySheetsAsItNeeds) {
    const PrintFixture f = MakePrintFixture({std::vector<int>(11, 40), false, false, false});
    const QList<PdfPage> sheets = PrintFixtureToPdf(f.bytes, QStringLiteral("nohf"), QStringLiteral("flow"));
    ASSERT_FALSE(sheets.isEmpty());
    const QStringList printed = LinesOf(sheets);
    EXPECT_FALSE(printed.contains(Squeezed(print_test::kHeader)));
    for (int p = 1; p < f.footers.size(); ++p)
        EXPECT_FALSE(printed.contains(Squeezed(f.footers[p - 1]))) << "footer of page " << p;
    // The last footer stands before no form feed, so it is not page furniture.
    EXPECT_EQ(printed.last(), Squeezed(f.footers.last()));
    QStringList body;
    for (const QStringList& page : f.body)
        body << page;
    EXPECT_TRUE(print_test::AppearInOrder(printed, body));

    // Each page break takes its footer, header and the blank lines around them: seven lines.
    const int lines = f.lines + 1 - 7 * f.formFeeds;
    const int perSheet = print_test::LinesPerSheet(sheets[0]);
    ASSERT_GT(perSheet, 20);
    const int expected = (lines + perSheet - 1) / perSheet;
    EXPECT_NEAR(sheets.size(), expected, 1) << lines << " lines, " << perSheet << " to a sheet";
    EXPECT_LT(sheets.size(), f.formFeeds + 1);
    for (qsizetype s = 0; s + 1 < sheets.size(); ++s)
        EXPECT_GE(sheets[s].lines.size(), perSheet - 4) << "sheet " << s + 1 << " is not full";
}

// Without page breaks there is nothing to start a sheet but the bottom of the one before, in either
// mode; a line of 72 columns, the width of an RFC, fits across a sheet.
TEST_F(PrintCliTest, ATextWithoutPageBreaksPrintsWholeOverSeveralSheets) {
    QStringList lines;
    QByteArray bytes;
    for (int i = 1; i <= 200; ++i) {
        QString line = QStringLiteral("Line %1 of a text without page breaks, as wide as RFC text may be")
                           .arg(i, 3, 10, QLatin1Char('0'));
        line = line.leftJustified(71, u'.') + u'|';
        lines << line;
        bytes += line.toUtf8() + '\n';
    }
    ASSERT_EQ(lines[0].size(), 72);
    for (const char* mode : {"original", "nohf"}) {
        SCOPED_TRACE(mode);
        const QList<PdfPage> sheets = PrintFixtureToPdf(bytes, QString::fromLatin1(mode),
                                                        QStringLiteral("whole-") + QString::fromLatin1(mode));
        ASSERT_FALSE(sheets.isEmpty());
        const int perSheet = print_test::LinesPerSheet(sheets[0]);
        ASSERT_GT(perSheet, 20);
        EXPECT_EQ(sheets.size(), (200 + perSheet - 1) / perSheet);
        EXPECT_GE(sheets.size(), 3);
        const QStringList printed = LinesOf(sheets);
        EXPECT_EQ(printed.size(), 200);
        EXPECT_TRUE(print_test::AppearInOrder(printed, lines));
    }
}

struct ErrorCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    QStringList said; // what standard error must mention
};

TEST_F(PrintCliTest, FailuresSayWhatWentWrongAndEndWithTheirStatus) {
    const QString file = Write(QStringLiteral("rfc.txt"), MakePrintFixture({}).bytes);
    const QString missing = Path(QStringLiteral("no-such-rfc.txt"));
    const QString out = Path(QStringLiteral("out.pdf"));
    const QString unwritable = Path(QStringLiteral("no-such-folder/out.pdf"));
    const QString p = QStringLiteral("--print-to-pdf");
    const QString printer = QStringLiteral("No Such Printer 9999");
    const ErrorCase cases[] = {
        {"missing file", {p, out, missing}, 1, {QStringLiteral("scrivolo:"), missing}},
        {"unwritable output", {p, unwritable, file}, 1, {QStringLiteral("scrivolo:"), unwritable}},
        {"unknown mode", {p, out, QStringLiteral("--mode=draft"), file}, 2, {QStringLiteral("draft")}},
        {"no output or file", {p}, 2, {QStringLiteral("Usage")}},
        {"no file", {p, out}, 2, {QStringLiteral("Usage")}},
        {"only a mode", {p, out, QStringLiteral("--mode=nohf")}, 2, {QStringLiteral("Usage")}},
        {"two files", {p, out, file, file}, 2, {QStringLiteral("Usage")}},
        {"printer that does not exist",
         {QStringLiteral("/pt"), file, printer},
         1,
         {QStringLiteral("scrivolo:"), printer}},
        {"printer not named", {QStringLiteral("/pt"), file}, 2, {QStringLiteral("scrivolo:")}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(out);
        const RunResult run = Scrivolo(c.arguments);
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        for (const QString& text : c.said)
            EXPECT_TRUE(run.err.contains(text))
                << "missing \"" << text.toStdString() << "\" in: " << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_FALSE(QFileInfo::exists(unwritable));
    }
    // The file itself was fine all along.
    const RunResult run = Scrivolo({p, out, file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out));
}

// The files of the folder with their bytes, to show that a refused or failed run changed none and left
// nothing behind.
QMap<QString, QByteArray> FolderContents(const QString& path) {
    QMap<QString, QByteArray> contents;
    const QDir dir(path);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        contents[name] = QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
    }
    return contents;
}

// A file longer than the read limit prints what was read, with a warning; the status stays 0.
TEST_F(PrintCliTest, CutTextIsToldOnStandardError) {
    // Carriage returns take no place in the text: one short line to print, two megabytes to read.
    const QByteArray bytes = "1. A\n" + QByteArray(2'000'100, '\r');
    const QString file = Write(QStringLiteral("long.txt"), bytes);
    const QString pdf = Path(QStringLiteral("long.pdf"));
    const RunResult run = Scrivolo({QStringLiteral("--print-to-pdf"), pdf, file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("warning: '%1': Scrivolo shows the first 1,999,999 bytes of this file.").arg(file)))
        << run.err.toStdString();
    EXPECT_EQ(print_test::PdfPageCount(pdf), 1);
    const RunResult whole =
        Scrivolo({QStringLiteral("--print-to-pdf"), pdf, Write(QStringLiteral("short.txt"), "1. A\n")});
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_FALSE(whole.err.contains(QStringLiteral("Scrivolo shows"))) << whole.err.toStdString();
}

// The output goes over an existing file only when that file is itself a PDF, and never over the file
// being printed, whatever name leads to it; "scrivolo --print-to-pdf r.txt out.pdf" with the two names
// swapped must not cost the RFC.
TEST_F(PrintCliTest, OnlyAnEarlierPdfIsReplaced) {
    const QByteArray rfcBytes = MakePrintFixture({}).bytes;
    const QString rfc = Write(QStringLiteral("rfc.txt"), rfcBytes);
    const QString pdf = Path(QStringLiteral("out.pdf"));
    const QString p = QStringLiteral("--print-to-pdf");
    ASSERT_EQ(Scrivolo({p, pdf, rfc}).exitCode, 0);
    // A text that happens to begin like a PDF is caught by its identity alone.
    const QString pdfLike =
        Write(QStringLiteral("pdf-like.txt"), "%PDF-1.4 is how a PDF begins\n" + rfcBytes);
    const QString hardLink = Path(QStringLiteral("hard-link.pdf"));
    ASSERT_EQ(::link(QFile::encodeName(pdfLike).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString symLink = Path(QStringLiteral("sym-link.pdf"));
    ASSERT_TRUE(QFile::link(pdfLike, symLink));
    const QString folder = Path(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));

    struct Case {
        const char* name;
        QString out;
        QString file;
        QString said;
    };
    const Case cases[] = {
        {"names swapped", rfc, pdf,
         rfc + QStringLiteral(" exists and is not a PDF; it was not overwritten.")},
        {"output is the input", pdfLike, pdfLike, QStringLiteral("it was not overwritten")},
        {"hard link to the input", hardLink, pdfLike, QStringLiteral("it was not overwritten")},
        {"symbolic link to the input", symLink, pdfLike, QStringLiteral("it was not overwritten")},
        {"a folder", folder, rfc, folder},
        {"a device", QStringLiteral("/dev/null"), rfc, QStringLiteral("/dev/null exists and is not a PDF")},
    };
    const QMap<QString, QByteArray> before = FolderContents(m_dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = Scrivolo({p, c.out, c.file});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_TRUE(FolderContents(m_dir.path()) == before) << "a file changed or was left behind";
    }

    // An earlier PDF is replaced by the new one.
    const RunResult again = Scrivolo({p, pdf, QStringLiteral("--mode=nohf"), rfc});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_NE(FolderContents(m_dir.path())[QStringLiteral("out.pdf")], before[QStringLiteral("out.pdf")]);
    EXPECT_GT(print_test::PdfPageCount(pdf), 0);
}

// A write that fails (a full disk; here a limit on the size of files the program may write) ends
// with status 1 and the reason, and leaves neither a partial file nor a changed earlier PDF.
TEST_F(PrintCliTest, FailedWriteLeavesNoPartialFile) {
    const QString rfc = Write(QStringLiteral("rfc.txt"), MakePrintFixture({}).bytes);
    const QString pdf = Path(QStringLiteral("out.pdf"));
    const QString fresh = Path(QStringLiteral("fresh.pdf"));
    const QString p = QStringLiteral("--print-to-pdf");
    ASSERT_EQ(Scrivolo({p, pdf, rfc}).exitCode, 0);
    ASSERT_GT(QFileInfo(pdf).size(), 8192) << "the limit below must be smaller than the PDF";
    const QMap<QString, QByteArray> before = FolderContents(m_dir.path());
    const auto limitFileSize = [] {
        // Past the limit a write fails with EFBIG instead of ending the program.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    for (const QString& out : {pdf, fresh}) {
        SCOPED_TRACE(out.toStdString());
        const RunResult run = Scrivolo({p, out, rfc}, limitFileSize);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write '%1'").arg(out))) << run.err.toStdString();
        EXPECT_TRUE(FolderContents(m_dir.path()) == before) << "a file changed or was left behind";
    }
}

// The drafts that the program keeps beside its output while it prints.
QStringList DraftsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".scrivolo-draft-*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// A run ended by a signal while it prints takes its drafts with it, and ends as the signal ends it.
TEST_F(PrintCliTest, ASignalDuringPrintingLeavesNoDraft) {
    // Long enough to print that the signal comes before the end: some thousand lines of text.
    QByteArray bytes;
    for (int i = 0; i < 30000; ++i)
        bytes += "   Line " + QByteArray::number(i) + " of a long text that takes its time to print.\n";
    const QString rfc = Write(QStringLiteral("long.txt"), bytes);
    QDir().mkpath(Path(QStringLiteral("out")));
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SCRIVOLO_EXE),
                      {QStringLiteral("--print-to-pdf"), Path(QStringLiteral("out/long.pdf")), rfc});
        ASSERT_TRUE(process.waitForStarted());
        QDeadlineTimer deadline(60000);
        while (DraftsIn(Path(QStringLiteral("out"))).isEmpty() && process.state() == QProcess::Running &&
               !deadline.hasExpired())
            process.waitForFinished(5);
        ASSERT_FALSE(DraftsIn(Path(QStringLiteral("out"))).isEmpty())
            << "the run made no draft beside its output";
        ::kill(static_cast<pid_t>(process.processId()), sig);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "the program ends by the signal";
        EXPECT_EQ(DraftsIn(Path(QStringLiteral("out"))), QStringList()) << "a draft was left behind";
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out/long.pdf"))));
    }
}

// A run removes the drafts that earlier runs, killed outright, left in the output's folder a day
// or more ago, and nothing else: not a recent draft (another run may be printing), not a file
// named otherwise, not a link.
TEST_F(PrintCliTest, DraftsOfEarlierRunsOlderThanADayAreRemoved) {
    const QString rfc = Write(QStringLiteral("rfc.txt"), MakePrintFixture({}).bytes);
    const struct {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {".scrivolo-draft-Ab12Cd.pdf", true, true},
        {".scrivolo-draft-zzzzzz.pdf", true, true},
        {".scrivolo-draft-Ab12Ce.pdf", false, false},
        {".scrivolo-draft-Ab1.pdf", true, false},
        {"scrivolo-draft-Ab12Cd.pdf", true, false},
        {".scrivolo-draft-Ab12Cd.pdf.txt", true, false},
        {"notes.pdf", true, false},
    };
    for (const auto& c : cases) {
        const QString path = Write(QString::fromLatin1(c.name), "%PDF-1.4 left behind\n");
        if (c.old) {
            const struct timeval times[2] = {{std::time(nullptr) - 2 * 86400, 0},
                                             {std::time(nullptr) - 2 * 86400, 0}};
            ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
        }
    }
    // A link with a draft's name, to a file that is not one, is left alone and so is its target.
    const QString kept = Write(QStringLiteral("kept.txt"), "mine\n");
    ASSERT_TRUE(QFile::link(kept, Path(QStringLiteral(".scrivolo-draft-Link00.pdf"))));
    const RunResult run = Scrivolo({QStringLiteral("--print-to-pdf"), Path(QStringLiteral("out.pdf")), rfc});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo::exists(Path(QString::fromLatin1(c.name))), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral(".scrivolo-draft-Link00.pdf"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(kept));
    // The run's own drafts are gone too: what is left is what was to be kept.
    QStringList left = DraftsIn(m_dir.path());
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral(".scrivolo-draft-Ab1.pdf"),
                                 QStringLiteral(".scrivolo-draft-Ab12Cd.pdf.txt"),
                                 QStringLiteral(".scrivolo-draft-Ab12Ce.pdf"),
                                 QStringLiteral(".scrivolo-draft-Link00.pdf")}));
}

// A print from the command line reads the settings and writes none, whatever stands where they are
// kept; a FIFO there neither blocks the print nor is replaced.
TEST_F(PrintCliTest, PrintingWritesNoSettings) {
    enum class Kind { None, Regular, Fifo, LinkToDevNull };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"no settings yet", Kind::None},
        {"a settings file", Kind::Regular},
        {"a FIFO", Kind::Fifo},
        {"a link to /dev/null", Kind::LinkToDevNull},
    };
    const QString file = Write(QStringLiteral("rfc.txt"), MakePrintFixture({}).bytes);
    const QString pdf = Path(QStringLiteral("out.pdf"));
    const QString config = m_dir.filePath(QStringLiteral("home/.config"));
    const QString settings = config + QStringLiteral("/Morvenic/Scrivolo.conf");
    const QByteArray stored = "[Config]\nMaximise=1\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(config).removeRecursively();
        QFile::remove(pdf);
        if (c.kind != Kind::None) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
        }
        switch (c.kind) {
        case Kind::None:
            break;
        case Kind::Regular:
            Write(QStringLiteral("home/.config/Morvenic/Scrivolo.conf"), stored);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
            break;
        case Kind::LinkToDevNull:
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), settings));
            break;
        }
        const RunResult run = Scrivolo({QStringLiteral("--print-to-pdf"), pdf, file});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(pdf));
        const QFileInfo after(settings);
        switch (c.kind) {
        case Kind::None:
            EXPECT_FALSE(QFileInfo::exists(config)) << "the print made " << config.toStdString();
            break;
        case Kind::Regular: {
            QFile kept(settings);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), stored);
            break;
        }
        case Kind::Fifo: {
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(settings).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        }
        case Kind::LinkToDevNull:
            EXPECT_TRUE(after.isSymLink());
            break;
        }
        if (c.kind != Kind::None) {
            EXPECT_EQ(QDir(QFileInfo(settings).path())
                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                      QStringList{QStringLiteral("Scrivolo.conf")});
        }
    }
}

// Help and version that cannot be written are an error: to a full device and to no output at all.
TEST_F(PrintCliTest, HelpThatCannotBeWrittenIsAnError) {
    const struct {
        const char* name;
        std::function<void()> setup;
    } outputs[] = {
        {"full device",
         [] {
             const int fd = ::open("/dev/full", O_WRONLY);
             if (fd >= 0)
                 ::dup2(fd, 1);
         }},
        {"closed", [] { ::close(1); }},
    };
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        EXPECT_EQ(Scrivolo({option}).exitCode, 0) << "to an output that takes it";
        for (const auto& output : outputs) {
            SCOPED_TRACE(option.toStdString() + " to " + output.name);
            const RunResult run = Scrivolo({option}, output.setup);
            EXPECT_FALSE(run.crashed);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.startsWith(QStringLiteral("scrivolo: cannot write the output: ")))
                << run.err.toStdString();
        }
    }
}

} // namespace
