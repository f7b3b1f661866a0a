// The command line of scrivolo: one table of options, read before the application exists (it
// connects to the display), so that wrong usage, --help and the print jobs need no display.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

struct CCommandLineInfo;

// What the command line asks for, in the framework's terms where it has them.
enum class ShellCommand {
    FileNew,       // no file named: start-up opens nothing
    FileOpen,      // open the files named
    FilePrint,     // /p FILE...: print to the default printer and end
    FilePrintTo,   // /pt FILE PRINTER: print to the named printer and end
    PrintToPdf,    // --print-to-pdf OUT.pdf FILE: print into a PDF and end
    AppUnregister, // /unregister: this program registers nothing, so there is nothing to undo
    Help,          // --help: the usage on standard output
    Version,       // --version: the version on standard output
};

// One row of the option table. A long option is written "--name", "--name VALUE" or "--name=VALUE";
// a framework switch "/name" or "-name" in any case, its values in the arguments that follow; a Qt
// switch goes on to the application object, which reads it.
struct COptionSpec {
    enum class Style { Long, Framework, Qt };
    Style style;
    const char* name;      // without the leading dashes or slash
    const char* valueHelp; // the values as the usage names them, empty for none
    int values;            // how many values follow
    bool windowless;       // the option makes a run that shows no window, and so needs no display
    const char* help;      // one line for the usage, empty to leave the row out of it
    // Takes the option's values into info; a non-empty result is the usage error to report.
    QString (*apply)(CCommandLineInfo& info, const QList<QByteArray>& values);
};

// The parsed command line: the files to open, as the bytes that were given, and the switches.
struct CCommandLineInfo {
    ShellCommand m_nShellCommand = ShellCommand::FileNew;
    QList<QByteArray> m_files;
    bool m_bShowSplash = true;
    bool m_bPrint = false;   // /p FILE
    bool m_bPrintTo = false; // /pt FILE PRINTER
    QString m_strPrinterName;
    bool m_bUnregister = false;
    QString m_strPdfOut;    // --print-to-pdf OUT.pdf
    QString m_strMode;      // --mode=original|nohf, empty for the setting
    QStringList m_rfcNames; // --rfc N: RFCs or drafts to open from the library, as "RFC9110"
    bool m_bHelp = false;
    bool m_bVersion = false;
    bool m_bNewInstance = false; // --new-instance: no hand-over to a program already running
    bool m_bNeedsDisplay = true; // false when an option makes the run windowless
    QString m_strPlatform;       // -platform NAME, for the display check
    // The switches for the application object, each with its values, in the order given.
    QList<QByteArray> m_qtArguments;
    QString m_strError; // wrong usage, reported with the usage and exit status 2

    // Parses the arguments without the program name. A lone "-" is a file name; "--" ends the
    // options; a slash starts a framework switch only when no file of that name exists.
    static CCommandLineInfo Parse(const QList<QByteArray>& arguments);
    static CCommandLineInfo Parse(int argc, char** argv);
    // The same, for names given as text (tests, another instance).
    static CCommandLineInfo Parse(const QStringList& arguments);

    // The file names as text, for titles and messages: bytes that are not UTF-8 show as replacement
    // characters.
    QStringList FileNames() const;
};

// The option table, in the order the usage lists it.
const std::vector<COptionSpec>& CommandLineOptions();
// The usage, generated from the table.
QString CommandLineUsage();
// "scrivolo VERSION (build ID)", the answer to --version.
QString CommandLineVersion();
