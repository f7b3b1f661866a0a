// The command line: what each form of it asks for, the mistakes reported with the usage and exit
// status 2, file names kept as the bytes that were given, and the program run where no display
// can be opened.
#include "gui_test_support.h"

#include "build_info.h"
#include "command_line.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <unistd.h>

namespace {

using gui_test::AppTest;

// Two numbered headings on two pages, with a form feed and a running header between them. The text
// ends with a line end, so a test can append a further heading line, as the one that adds "3.
// More" does.
const QByteArray kText = "1.  Introduction\n   Some text.\n\f\nRFC 9999    Header\n\n2.  Next\n";

// One row of the table below. The rows are filled by position, so a new field has to go in the
// same place in each of them.
struct ParseCase {
    const char* name;
    QList<QByteArray> arguments;
    ShellCommand command;
    QList<QByteArray> files;
    bool needsDisplay;
    // Compared as a fragment of the message, so "one FILE" serves both the row with no file and
    // the row with two. It must not be null, because its first character is read to tell the two
    // sorts of row apart.
    const char* error; // what the usage error says, or empty when there is none
};

TEST(CommandLineTest, EachFormAsksForWhatItSays) {
    using SC = ShellCommand;
    // A hex escape in a literal runs on through every hex digit that follows. "caf\xe9.txt" is
    // right because the dot ends the escape; a name with a letter from a to f or a digit there
    // would need the literal split in two.
    const ParseCase cases[] = {
        {"nothing", {}, SC::FileNew, {}, true, ""},
        {"an absolute path is a file", {"/tmp/rfc9999.txt"}, SC::FileOpen, {"/tmp/rfc9999.txt"}, true, ""},
        {"relative paths", {"a.txt", "b/c.txt"}, SC::FileOpen, {"a.txt", "b/c.txt"}, true, ""},
        {"a lone hyphen is a name", {"-"}, SC::FileOpen, {"-"}, true, ""},
        {"bytes that are not UTF-8", {"caf\xe9.txt"}, SC::FileOpen, {"caf\xe9.txt"}, true, ""},
        {"-- ends the options",
         {"--", "-x.txt", "--help", "--"},
         SC::FileOpen,
         {"-x.txt", "--help", "--"},
         true,
         ""},
        {"print with a slash", {"/p", "rfc.txt"}, SC::FilePrint, {"rfc.txt"}, false, ""},
        {"print with a hyphen, any case, after the file",
         {"rfc.txt", "-P"},
         SC::FilePrint,
         {"rfc.txt"},
         false,
         ""},
        {"print to a printer", {"/PT", "rfc.txt", "Office"}, SC::FilePrintTo, {"rfc.txt"}, false, ""},
        {"embedding", {"/Embedding"}, SC::FileNew, {}, true, ""},
        {"dde and automation", {"-dde", "-automation", "a.txt"}, SC::FileOpen, {"a.txt"}, true, ""},
        {"unregister", {"/unregserver"}, SC::AppUnregister, {}, false, ""},
        {"help wins", {"a.txt", "--help"}, SC::Help, {"a.txt"}, false, ""},
        {"version", {"--version"}, SC::Version, {}, false, ""},
        {"help wins over version", {"--version", "--help"}, SC::Help, {}, false, ""},
        {"print to PDF", {"--print-to-pdf", "out.pdf", "a.txt"}, SC::PrintToPdf, {"a.txt"}, false, ""},
        {"print to PDF, values after =",
         {"--print-to-pdf=out.pdf", "--mode=nohf", "a.txt"},
         SC::PrintToPdf,
         {"a.txt"},
         false,
         ""},
        {"a file that looks like an option",
         {"--print-to-pdf", "out.pdf", "--", "-a.txt"},
         SC::PrintToPdf,
         {"-a.txt"},
         false,
         ""},
        {"Qt's switches go on to Qt",
         {"-platform", "offscreen", "-reverse", "a.txt"},
         SC::FileOpen,
         {"a.txt"},
         true,
         ""},

        {"an unknown option", {"-x.txt"}, SC::FileNew, {}, true, "unknown option '-x.txt'"},
        {"an unknown long option",
         {"a.txt", "--bogus"},
         SC::FileNew,
         {"a.txt"},
         true,
         "unknown option '--bogus'"},
        {"a value where none goes", {"--help=yes"}, SC::FileNew, {}, true, "--help takes no value"},
        {"no output name", {"--print-to-pdf"}, SC::FileNew, {}, false, "--print-to-pdf needs OUT.pdf"},
        {"no file to print into the PDF",
         {"--print-to-pdf", "out.pdf"},
         SC::PrintToPdf,
         {},
         false,
         "one FILE"},
        {"two files to print into the PDF",
         {"--print-to-pdf", "out.pdf", "a", "b"},
         SC::PrintToPdf,
         {"a", "b"},
         false,
         "one FILE"},
        {"an output name text cannot hold",
         {"--print-to-pdf", "out\xff.pdf", "a"},
         SC::FileNew,
         {},
         false,
         "UTF-8"},
        {"an unknown mode",
         {"--print-to-pdf", "o.pdf", "--mode", "draft", "a"},
         SC::FileNew,
         {},
         false,
         "unknown mode 'draft'"},
        {"a mode without a PDF", {"--mode=nohf", "a.txt"}, SC::FileNew, {"a.txt"}, true, "--mode goes with"},
        {"print without a file", {"/p"}, SC::FilePrint, {}, false, "/p needs a FILE"},
        {"print to without a printer", {"/pt", "a.txt"}, SC::FileNew, {}, true, "/pt needs FILE PRINTER"},
        {"two print jobs",
         {"--print-to-pdf", "o.pdf", "/p", "a"},
         SC::FileNew,
         {"a"},
         false,
         "--print-to-pdf and /p cannot be used together"},
    };
    for (const ParseCase& c : cases) {
        // Puts the row's name into each failure message, since all rows fail at the same few
        // source lines.
        SCOPED_TRACE(c.name);
        const CCommandLineInfo info = CCommandLineInfo::Parse(c.arguments);
        // A row that expects an error has only its message compared. Its command, files and
        // display columns are not looked at, so they say nothing binding about what Parse leaves
        // in those members after a mistake.
        if (c.error[0] != '\0') {
            EXPECT_TRUE(info.m_strError.contains(QLatin1String(c.error))) << info.m_strError.toStdString();
            continue;
        }
        EXPECT_TRUE(info.m_strError.isEmpty()) << info.m_strError.toStdString();
        EXPECT_EQ(info.m_nShellCommand, c.command);
        // Compares bytes, not text. In the row with two "--" the first ends the options and is
        // dropped, while the second comes after that end and is expected among the files.
        EXPECT_EQ(info.m_files, c.files);
        EXPECT_EQ(info.m_bNeedsDisplay, c.needsDisplay);
    }
}

TEST(CommandLineTest, SwitchesCarryTheirValues) {
    // The printer name holds a space but is one argument: Parse gets a list that is already split,
    // so no quoting is involved.
    const CCommandLineInfo printTo = CCommandLineInfo::Parse(QList<QByteArray>{"-pt", "a.txt", "Office 2"});
    EXPECT_TRUE(printTo.m_bPrintTo);
    EXPECT_EQ(printTo.m_strPrinterName, QStringLiteral("Office 2"));

    // The mode stands before the option it belongs to, so whether the two go together can only be
    // decided once all arguments have been seen.
    const CCommandLineInfo pdf =
        CCommandLineInfo::Parse(QList<QByteArray>{"--mode", "original", "--print-to-pdf", "o.pdf", "a"});
    EXPECT_EQ(pdf.m_strPdfOut, QStringLiteral("o.pdf"));
    EXPECT_EQ(pdf.m_strMode, QStringLiteral("original"));

    const CCommandLineInfo qt =
        CCommandLineInfo::Parse(QList<QByteArray>{"-platform", "minimal", "-style", "fusion", "a"});
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments. The switches are expected with their values and in the order given,
    // without the file name "a".
    EXPECT_EQ(qt.m_qtArguments, (QList<QByteArray>{"-platform", "minimal", "-style", "fusion"}));
    EXPECT_EQ(qt.m_strPlatform, QStringLiteral("minimal"));

    EXPECT_FALSE(CCommandLineInfo::Parse(QList<QByteArray>{"/automation"}).m_bShowSplash);
    EXPECT_TRUE(CCommandLineInfo::Parse(QList<QByteArray>{"a.txt"}).m_bShowSplash);
    // The bytes C3 A9 are valid UTF-8 and become one letter, while a lone FF becomes U+FFFD. This
    // conversion loses information, so FileNames() cannot give back the bytes that m_files holds.
    EXPECT_EQ(CCommandLineInfo::Parse(QList<QByteArray>{"caf\xc3\xa9", "x\xff"}).FileNames(),
              (QStringList{QStringLiteral("caf\u00e9"), QStringLiteral("x\ufffd")}));
}

TEST(CommandLineTest, TheUsageNamesEveryOptionItOffers) {
    const QString usage = CommandLineUsage();
    EXPECT_TRUE(usage.startsWith(QStringLiteral("Usage: scrivolo")));
    for (const COptionSpec& spec : CommandLineOptions()) {
        // An option with an empty help text is one that the usage need not mention, so it is
        // passed over. An option given a help text must show both its name and that text.
        if (spec.help[0] == '\0')
            continue;
        EXPECT_TRUE(usage.contains(QLatin1String(spec.name))) << spec.name;
        EXPECT_TRUE(usage.contains(QLatin1String(spec.help))) << spec.name;
    }
}

// Writes a file under a name that text may not hold; the name's bytes, or empty on failure.
QByteArray WriteUnderBytes(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
    // Only the folder goes through Qt's encoding. The name is appended as raw bytes, because a
    // trip through QString would turn a byte such as E9 into a replacement character and create
    // another file.
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return {};
    // A short write counts as a failure too. The result is kept in a variable so that the
    // descriptor is closed in either case before returning.
    const bool written = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    ::close(fd);
    return written ? path : QByteArray();
}

// The starting values describe a run that never finished, so a caller that checks either the crash
// flag or the exit code fails when Run gives up early.
struct RunResult {
    int exitCode = -1;
    bool crashed = true;
    QString out;
    QString err;
};

// The built program, run with the display variables given and nothing else of a desktop.
class ProgramRunTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so Run can count on the home folder
    // being there.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("home"))));
    }

    RunResult Run(const QList<QByteArray>& arguments, const QStringList& display = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is inherited, so these three have to be taken out before the
        // caller's settings go in; otherwise the result would depend on the desktop the tests are
        // started from.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        // Splits at the first equals sign: "DISPLAY=:9999" gives the name DISPLAY and the value
        // ":9999". The second call takes everything from there to the end, so a value may hold
        // further equals signs.
        for (const QString& setting : display)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        const QString home = m_dir.filePath(QStringLiteral("home"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        // With WAYLAND_DISPLAY unset, a Wayland client still tries a default socket name in this
        // folder. Pointing it at the temporary folder keeps a running session from being found.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        QProcess process;
        process.setProcessEnvironment(env);
        // QProcess takes text; the program must get the bytes, so a shell hands them over unchanged.
        QByteArray script = "exec '" SCRIVOLO_EXE "'";
        // Inside single quotes the shell changes nothing, so only the quote itself needs care:
        // it's becomes 'it'\''s'. The copy is needed because replace() alters the array it is
        // called on.
        for (const QByteArray& arg : arguments)
            script += " '" + QByteArray(arg).replace('\'', "'\\''") + '\'';
        // The shell reads the script from its standard input, so closing the write channel ends
        // that input. Because the script uses exec, the program takes the shell's place, and the
        // exit status or crash seen below is its own.
        process.start(QStringLiteral("/bin/sh"));
        process.write(script + '\n');
        process.closeWriteChannel();
        RunResult run;
        // Also false when the shell could not be started. After kill() the second wait lets the
        // process end before the QProcess object is destroyed.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            // ADD_FAILURE records the failure without returning, which a function with a return
            // value needs; the ASSERT macros work only in functions returning void.
            ADD_FAILURE() << "scrivolo did not finish";
            return run;
        }
        run.crashed = process.exitStatus() != QProcess::NormalExit;
        run.exitCode = process.exitCode();
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    QTemporaryDir m_dir;
};

TEST_F(ProgramRunTest, WrongUsageEndsWithTheUsageAndStatusTwo) {
    const QList<QByteArray> wrong[] = {{"-x.txt"}, {"--bogus", "a.txt"}, {"--mode=nohf"}};
    for (const QList<QByteArray>& arguments : wrong) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const RunResult run = Run(arguments);
        EXPECT_FALSE(run.crashed);
        // No display is given to these runs, yet status 2 is expected and not the 1 of a missing
        // display: the arguments must be judged before any window system is started.
        EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("scrivolo: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: scrivolo"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST_F(ProgramRunTest, WithoutADisplayTheWindowProgramSaysSoAndTheRestWorks) {
    const QString file = m_dir.filePath(QStringLiteral("rfc.txt"));
    {
        // The inner block closes the file, and so flushes it, before the program is started to
        // read it.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kText);
    }
    // No display named at all, and one named that is not there.
    const QStringList noDisplay[] = {{}, {QStringLiteral("DISPLAY=:9999")}};
    for (const QStringList& display : noDisplay) {
        SCOPED_TRACE(display.join(u' ').toStdString());
        const RunResult run = Run({QFile::encodeName(file)}, display);
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("scrivolo: cannot open a display\n")))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("--print-to-pdf")));
    }

    // A platform that cannot start is not a missing display: Qt's own reason is said.
    const RunResult noPlugin =
        Run({QFile::encodeName(file)}, {QStringLiteral("QT_QPA_PLATFORM=nosuchplugin")});
    EXPECT_FALSE(noPlugin.crashed) << noPlugin.err.toStdString();
    EXPECT_EQ(noPlugin.exitCode, 1);
    EXPECT_FALSE(noPlugin.err.contains(QStringLiteral("cannot open a display")))
        << noPlugin.err.toStdString();
    EXPECT_TRUE(noPlugin.err.startsWith(QStringLiteral("scrivolo: the window system cannot start\n")))
        << noPlugin.err.toStdString();
    EXPECT_TRUE(noPlugin.err.contains(QStringLiteral("\"nosuchplugin\""))) << noPlugin.err.toStdString();

    // This run and those after it name no display either, so each must finish its work without
    // opening one.
    const RunResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: scrivolo")));
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    const RunResult version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, CommandLineVersion());
    EXPECT_TRUE(
        version.out.startsWith(QStringLiteral("scrivolo %1 (build ").arg(QLatin1String(ScrivoloVersion()))));
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();

    const RunResult unregister = Run({"/unregister"});
    EXPECT_EQ(unregister.exitCode, 0) << unregister.err.toStdString();

    const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
    const RunResult print = Run({"--print-to-pdf", QFile::encodeName(pdf), QFile::encodeName(file)});
    EXPECT_EQ(print.exitCode, 0) << print.err.toStdString();
    EXPECT_TRUE(gui_test::FixtureDir::Read(pdf).startsWith("%PDF-"));
}

TEST_F(ProgramRunTest, NamesReachTheOpenPathAsTheirBytes) {
    // Names that text cannot hold, and one that begins with a dash.
    const QByteArray names[] = {"caf\xe9.txt", "\xff\xfe.txt", "-rfc.txt"};
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray file = WriteUnderBytes(m_dir.path(), name, kText);
        ASSERT_FALSE(file.isEmpty());
        const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
        // All names print to the same output file. Without this removal, the PDF of an earlier
        // name could satisfy the last check when the present run wrote nothing.
        QFile::remove(pdf);
        const RunResult run = Run({"--print-to-pdf", QFile::encodeName(pdf), "--", file});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(gui_test::FixtureDir::Read(pdf).startsWith("%PDF-"));
    }
}

class OpenByBytesTest : public AppTest {};

TEST_F(OpenByBytesTest, NamesThatAreNotUtf8OpenAndShowWithReplacementCharacters) {
    // Written just to learn the folder the fixture uses; the anchor file itself is not opened.
    const QString folder = QFileInfo(m_files.Write(QStringLiteral("anchor.txt"), kText)).path();
    // Two names that differ only in bytes that are not UTF-8: as text both read "x\ufffd.txt".
    const QByteArray a = WriteUnderBytes(folder, "x\xe9.txt", kText);
    const QByteArray b = WriteUnderBytes(folder, "x\xff.txt", kText + "3.  More\n");
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    ASSERT_TRUE(Start(CCommandLineInfo::Parse(QList<QByteArray>{a, b})));
    // If open documents were matched by their text names, the second file would be taken for the
    // first and only one document would exist. The ASSERT also guards the indexing further down.
    ASSERT_EQ(Template()->GetDocuments().size(), 2u);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    for (const auto& doc : Template()->GetDocuments()) {
        EXPECT_EQ(doc->GetTitle(), QStringLiteral("x\ufffd.txt"));
        EXPECT_TRUE(doc->GetNativePath().Bytes() == a || doc->GetNativePath().Bytes() == b);
    }
    EXPECT_NE(Template()->GetDocuments()[0]->GetNativePath(), Template()->GetDocuments()[1]->GetNativePath());
    // Relies on documents being listed in the order they were opened, so that index 1 is the file
    // given second.
    EXPECT_EQ(Template()->FindDocument(CNativePath(b)), Template()->GetDocuments()[1].get());
}

} // namespace
