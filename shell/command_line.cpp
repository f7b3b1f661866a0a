/*
 * Turns the program's arguments into a CCommandLineInfo, driven by the table kOptions. The
 * byte-list Parse does the work and the other two overloads convert their input for it: it sorts
 * each argument into file or option, finds the row, collects the values and lets the row's
 * function store them. The first mistake ends the loop with m_strError set; otherwise Finish
 * weighs the options together and picks one ShellCommand. Nothing is opened or printed here,
 * though the file system is asked whether a name with a leading slash exists. The usage text comes
 * from the same table, so a new row shows up there too.
 */
#include "command_line.h"

#include "rfc_library.h"

#include "build_info.h"

#include <QFile>
#include <QFileInfo>

namespace {

using Style = COptionSpec::Style;
using Values = QList<QByteArray>;

// For names shown or compared as text. Bytes that do not decode are lost on the way, which is why
// m_files keeps the raw bytes.
QString Text(const QByteArray& bytes) {
    return QFile::decodeName(bytes);
}

// Appends the switch and its values as separate arguments: "-platform offscreen" adds "-platform"
// and then "offscreen". The result is empty because there is nothing to refuse here.
QString PassToQt(CCommandLineInfo& info, const char* name, const Values& values) {
    info.m_qtArguments << QByteArray("-") + name;
    info.m_qtArguments << values;
    return {};
}

// To add an option: a row here, and the field it fills in CCommandLineInfo. A row that ends the run
// without a window is windowless; main() carries out what the row asked for.
const std::vector<COptionSpec> kOptions = {
    {Style::Long, "help", "", 0, true, "show this help and exit",
     [](CCommandLineInfo& info, const Values&) {
         info.m_bHelp = true;
         return QString();
     }},
    {Style::Long, "version", "", 0, true, "show the version and exit",
     [](CCommandLineInfo& info, const Values&) {
         info.m_bVersion = true;
         return QString();
     }},
    {Style::Long, "new-instance", "", 0, false,
     "open the FILEs and RFCs in a program of their own, not in the one already running",
     [](CCommandLineInfo& info, const Values&) {
         info.m_bNewInstance = true;
         return QString();
     }},
    {Style::Long, "print-to-pdf", "OUT.pdf", 1, true,
     "print FILE into OUT.pdf as Print would, without a window",
     [](CCommandLineInfo& info, const Values& v) {
         // The printer takes the name as text: a name that text cannot hold would be written
         // under another name.
         if (v[0].isEmpty() || QFile::encodeName(Text(v[0])) != v[0])
             return QStringLiteral("--print-to-pdf needs the name of the PDF file, in UTF-8");
         // Not empty at this point, and Finish relies on that: an empty m_strPdfOut means the
         // option was not given.
         info.m_strPdfOut = Text(v[0]);
         return QString();
     }},
    {Style::Long, "mode", "original|nohf", 1, false,
     "with --print-to-pdf: as printed, or without headers and footers",
     [](CCommandLineInfo& info, const Values& v) {
         // "--mode=" gives an empty text, which the check below refuses, so after a parse without
         // error an empty m_strMode means no mode was asked for.
         info.m_strMode = Text(v[0]);
         if (info.m_strMode != QStringLiteral("original") && info.m_strMode != QStringLiteral("nohf"))
             return QStringLiteral("unknown mode '%1' (use original or nohf)").arg(info.m_strMode);
         return QString();
     }},
    {Style::Long, "rfc", "N", 1, false,
     "open RFC N (or a draft by its name) from the library, downloading it if missing",
     [](CCommandLineInfo& info, const Values& v) {
         // An empty result counts as a name that cannot be used. The option may be repeated, and
         // each use adds one name.
         const QString name = CRfcLibrary::Normalise(Text(v[0]));
         if (name.isEmpty())
             return QStringLiteral("--rfc needs the number of an RFC or the name of a draft, not '%1'")
                 .arg(Text(v[0]));
         info.m_rfcNames << name;
         return QString();
     }},
    {Style::Framework, "p", "", 0, true, "print the FILEs named on the default printer and exit",
     [](CCommandLineInfo& info, const Values&) {
         info.m_bPrint = true;
         return QString();
     }},
    {Style::Framework, "pt", "FILE PRINTER", 2, true, "print FILE on the printer named PRINTER and exit",
     [](CCommandLineInfo& info, const Values& v) {
         info.m_bPrintTo = true;
         // The file joins the others in m_files, while the printer's name is no file name and is
         // decoded in the local encoding.
         info.m_files << v[0];
         info.m_strPrinterName = QString::fromLocal8Bit(v[1]);
         return QString();
     }},
    // The framework's remaining switches: this program has no DDE, no automation server and no
    // registration, so they change no more than this.
    {Style::Framework, "dde", "", 0, false, "", [](CCommandLineInfo&, const Values&) { return QString(); }},
    {Style::Framework, "embedding", "", 0, false, "",
     [](CCommandLineInfo& info, const Values&) {
         info.m_bShowSplash = false;
         return QString();
     }},
    {Style::Framework, "automation", "", 0, false, "",
     [](CCommandLineInfo& info, const Values&) {
         info.m_bShowSplash = false;
         return QString();
     }},
    {Style::Framework, "unregister", "", 0, true, "",
     [](CCommandLineInfo& info, const Values&) {
         info.m_bUnregister = true;
         return QString();
     }},
    {Style::Framework, "unregserver", "", 0, true, "",
     [](CCommandLineInfo& info, const Values&) {
         // Sets the same flag as "unregister", so giving both spellings counts as one job in
         // Finish.
         info.m_bUnregister = true;
         return QString();
     }},
    // Qt's own switches, read by the application object.
    {Style::Qt, "platform", "NAME", 1, false, "the Qt platform plugin (as QT_QPA_PLATFORM)",
     [](CCommandLineInfo& info, const Values& v) {
         info.m_strPlatform = Text(v[0]);
         return PassToQt(info, "platform", v);
     }},
    {Style::Qt, "display", "NAME", 1, false, "the X display to show on (as DISPLAY)",
     [](CCommandLineInfo& info, const Values& v) { return PassToQt(info, "display", v); }},
    {Style::Qt, "style", "NAME", 1, false, "the Qt widget style",
     [](CCommandLineInfo& info, const Values& v) { return PassToQt(info, "style", v); }},
    {Style::Qt, "reverse", "", 0, false, "lay the windows out right to left",
     [](CCommandLineInfo& info, const Values& v) { return PassToQt(info, "reverse", v); }},
};

// Searches only the rows of one style, so a name is never matched across styles: "-P" finds the
// row "p", but "--Help" finds nothing. The pointer leads into kOptions and stays valid while the
// program runs; it is null when no row fits.
const COptionSpec* Find(Style style, const QByteArray& name) {
    for (const COptionSpec& spec : kOptions) {
        if (spec.style != style)
            continue;
        // The framework's switches are read in any case, the others as written.
        if (style == Style::Framework ? name.compare(spec.name, Qt::CaseInsensitive) == 0 : name == spec.name)
            return &spec;
    }
    return nullptr;
}

// The form used in messages and in the usage, not the one typed: a mistake with "-pt" is reported
// as "/pt".
QString Spelling(const COptionSpec& spec) {
    switch (spec.style) {
    case Style::Long:
        return QStringLiteral("--") + QLatin1String(spec.name);
    case Style::Framework:
        return QStringLiteral("/") + QLatin1String(spec.name);
    case Style::Qt:
        break;
    }
    return QStringLiteral("-") + QLatin1String(spec.name);
}

// What the options together ask for, and the mistakes that no single option shows.
void Finish(CCommandLineInfo& info) {
    // Help, then version, win over everything below, so "--help /p" shows the help instead of
    // complaining about a missing file.
    if (info.m_bHelp) {
        info.m_nShellCommand = ShellCommand::Help;
        return;
    }
    if (info.m_bVersion) {
        info.m_nShellCommand = ShellCommand::Version;
        return;
    }
    // Each job ends the run in its own way, so at most one may be given. The message names the
    // first two in the order tested here, whatever their order on the command line.
    QStringList jobs;
    if (!info.m_strPdfOut.isEmpty())
        jobs << QStringLiteral("--print-to-pdf");
    if (info.m_bPrint)
        jobs << QStringLiteral("/p");
    if (info.m_bPrintTo)
        jobs << QStringLiteral("/pt");
    if (info.m_bUnregister)
        jobs << QStringLiteral("/unregister");
    if (jobs.size() > 1) {
        info.m_strError = QStringLiteral("%1 and %2 cannot be used together").arg(jobs[0], jobs[1]);
        return;
    }
    if (!info.m_strMode.isEmpty() && info.m_strPdfOut.isEmpty()) {
        info.m_strError = QStringLiteral("--mode goes with --print-to-pdf");
        return;
    }
    if (!info.m_strPdfOut.isEmpty()) {
        if (info.m_files.size() != 1)
            info.m_strError = QStringLiteral("--print-to-pdf prints one FILE");
        // The command is set even when the file count was wrong, so a caller has to look at
        // m_strError before m_nShellCommand.
        info.m_nShellCommand = ShellCommand::PrintToPdf;
    } else if (info.m_bPrint) {
        if (info.m_files.isEmpty())
            info.m_strError = QStringLiteral("/p needs a FILE to print");
        info.m_nShellCommand = ShellCommand::FilePrint;
    } else if (info.m_bPrintTo) {
        // The file count needs no check, since "/pt" has already put its own FILE into m_files.
        info.m_nShellCommand = ShellCommand::FilePrintTo;
    } else if (info.m_bUnregister) {
        info.m_nShellCommand = ShellCommand::AppUnregister;
    } else {
        // A name given with --rfc is enough to make this an open command, even without a file.
        info.m_nShellCommand = info.m_files.isEmpty() && info.m_rfcNames.isEmpty() ? ShellCommand::FileNew
                                                                                   : ShellCommand::FileOpen;
    }
}

} // namespace

// The table is filled during static initialisation, so another file's static initialiser must not
// call this.
const std::vector<COptionSpec>& CommandLineOptions() {
    return kOptions;
}

CCommandLineInfo CCommandLineInfo::Parse(const QList<QByteArray>& arguments) {
    CCommandLineInfo info;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray& arg = arguments[i];
        // Arguments shorter than two characters, such as "-", "/" or an empty one, are kept as
        // files. Testing optionsEnded first makes a second "--" a file name as well.
        if (optionsEnded || arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) {
            info.m_files << arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const COptionSpec* spec = nullptr;
        QByteArray name = arg.mid(1);
        bool inlineValue = false;
        QByteArray value;
        if (arg.startsWith("--")) {
            name = arg.mid(2);
            // Only the first "=" splits: "--print-to-pdf=a=b.pdf" gives the value "a=b.pdf". The
            // short forms have no such split, so "-style=x" is looked up whole and not found.
            if (const qsizetype eq = name.indexOf('='); eq >= 0) {
                inlineValue = true;
                value = name.mid(eq + 1);
                name.truncate(eq);
            }
            spec = Find(Style::Long, name);
        } else if (arg[0] == '-') {
            // Qt's names are tried first and exactly as written, then the framework's in any case.
            spec = Find(Style::Qt, name);
            if (spec == nullptr)
                spec = Find(Style::Framework, name);
        } else {
            // An absolute path begins with a slash too: it names a switch only when no such file
            // exists.
            spec = Find(Style::Framework, name);
            // An unknown name after a slash becomes a file, so the "unknown option" error below
            // arises only for arguments with a dash.
            if (spec == nullptr || QFileInfo::exists(Text(arg))) {
                info.m_files << arg;
                continue;
            }
        }
        if (spec == nullptr) {
            info.m_strError = QStringLiteral("unknown option '%1'").arg(Text(arg));
            break;
        }
        Values values;
        if (inlineValue) {
            // The long options take no value or one, so a row that fails this test takes none, as
            // with "--help=x".
            if (spec->values != 1) {
                info.m_strError = QStringLiteral("%1 takes no value").arg(Spelling(*spec));
                break;
            }
            values << value;
        } else {
            // The left side is the number of arguments after this one. With "--mode" last of
            // three, i is 2 and 3 - 1 - 2 = 0 is less than 1, so the value is missing.
            if (arguments.size() - 1 - i < spec->values) {
                info.m_strError =
                    QStringLiteral("%1 needs %2").arg(Spelling(*spec), QLatin1String(spec->valueHelp));
                break;
            }
            // Values are taken as they stand, even with a leading dash. For "/pt a.txt Laser
            // b.txt", i goes from 0 to 2 and the loop's own step to 3, so "b.txt" is read next as
            // a file.
            values = arguments.mid(i + 1, spec->values);
            i += spec->values;
        }
        // One windowless option is enough, and no later option turns this back.
        if (spec->windowless)
            info.m_bNeedsDisplay = false;
        // Overwrites no earlier message, because the loop ends at the first one that is not empty.
        info.m_strError = spec->apply(info, values);
        if (!info.m_strError.isEmpty())
            break;
    }
    // After a mistake m_nShellCommand keeps its default, FileNew, which then says nothing about
    // what was asked.
    if (info.m_strError.isEmpty())
        Finish(info);
    return info;
}

CCommandLineInfo CCommandLineInfo::Parse(int argc, char** argv) {
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return Parse(arguments);
}

// Encoding the text as file names lets it take the same path as the arguments from main().
CCommandLineInfo CCommandLineInfo::Parse(const QStringList& arguments) {
    QList<QByteArray> bytes;
    for (const QString& arg : arguments)
        bytes << QFile::encodeName(arg);
    return Parse(bytes);
}

// Same order and number as m_files, so an index fits both lists.
QStringList CCommandLineInfo::FileNames() const {
    QStringList names;
    for (const QByteArray& file : m_files)
        names << Text(file);
    return names;
}

QString CommandLineUsage() {
    QString usage = QStringLiteral(
        "Usage: scrivolo [OPTION...] [--] [FILE...]\n"
        "       scrivolo --print-to-pdf OUT.pdf [--mode=original|nohf] FILE\n"
        "       scrivolo /p FILE | /pt FILE PRINTER\n"
        "Opens RFC text files for reading, each in a window of its own. The print forms need no\n"
        "display; OUT.pdf gets one RFC page per sheet in the original mode. After \"--\" every\n"
        "argument is a file name, also one that begins with a dash.\n"
        "\n"
        "Options:\n");
    for (const COptionSpec& spec : kOptions) {
        // Rows without help, such as "dde", are still accepted but not listed.
        if (spec.help[0] == '\0')
            continue;
        QString left = QStringLiteral("  ") + Spelling(spec);
        if (spec.valueHelp[0] != '\0')
            left += u' ' + QLatin1String(spec.valueHelp);
        // The help texts start at column 26. "  --print-to-pdf OUT.pdf" has 24 characters and gets
        // two spaces; from 26 characters on, the help moves to a line of its own, indented to the
        // same column.
        if (left.size() < 26)
            left = left.leftJustified(26);
        else
            left += QStringLiteral("\n") + QString(26, u' ');
        usage += left + QLatin1String(spec.help) + u'\n';
    }
    usage += QStringLiteral("The switches after a slash may also be given after a dash (-p), in any case.\n");
    return usage;
}

// Carries its own line end, so it can be written out as it stands.
QString CommandLineVersion() {
    return QStringLiteral("scrivolo %1 (build %2)\n")
        .arg(QLatin1String(ScrivoloVersion()), QLatin1String(ScrivoloBuildId()));
}
