// Scrivolo: a reader for plain-text RFC documents.
#include "quillet_app.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: scrivolo [FILE...]\n"
                 "       scrivolo --print-to-pdf OUT.pdf [--mode=original|nohf] FILE\n"
                 "       scrivolo /p FILE | /pt FILE PRINTER\n"
                 "Opens RFC text files for reading; the second form prints FILE into OUT.pdf, one RFC page\n"
                 "per sheet in the original mode, and exits without showing a window.\n");
}

bool Has(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (Has(argc, argv, "--help")) {
        PrintUsage(stdout);
        return 0;
    }
    const bool toPdf = Has(argc, argv, "--print-to-pdf");
    // Printing, to a file or to a printer, shows no window and so must not need a display. The switches
    // are read before the application exists, since that connects to the display.
    QStringList rawArgs;
    for (int i = 1; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    const CCommandLineInfo early = CCommandLineInfo::Parse(rawArgs);
    const bool printOnly = toPdf || early.m_bPrint || early.m_bPrintTo;
    if (printOnly && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication qtApp(argc, argv);
    CQuilletApp theApp;
    const QStringList args = QApplication::arguments().mid(1);

    if (toPdf) {
        QString out, mode, file;
        bool bad = false;
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == QStringLiteral("--print-to-pdf") && i + 1 < args.size())
                out = args[++i];
            else if (args[i].startsWith(QStringLiteral("--mode=")))
                mode = args[i].mid(7);
            else if (file.isEmpty() && !args[i].startsWith(QStringLiteral("--")))
                file = args[i];
            else
                bad = true;
        }
        if (bad || out.isEmpty() || file.isEmpty()) {
            PrintUsage(stderr);
            return 2;
        }
        return theApp.PrintToPdf(out, mode, file);
    }

    const CCommandLineInfo info = CCommandLineInfo::Parse(args);
    if (info.m_bPrint || info.m_bPrintTo)
        return theApp.PrintToPrinter(info);

    if (!theApp.InitInstance(args))
        return 1;
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
