// Scrivolo: a reader for plain-text RFC documents.
#include "command_line.h"
#include "instance_channel.h"
#include "instance_lock.h"
#include "native_path.h"
#include "quillet_app.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void Say(std::FILE* out, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), out);
}

// Whether a window can be shown at all. Qt ends the process with an abort when its platform
// cannot start, so the usual cause, no display named, is found out first.
bool DisplayNamed(const CCommandLineInfo& info) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!info.m_strPlatform.isEmpty() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        info.m_qtArguments.contains("-display"))
        return true; // chosen by hand: the chooser knows
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(info);
    return true;
#endif
}

// Adds the offscreen platform after the ones named in a platform list (empty: offscreen alone);
// true when it was added behind another that may fail.
bool WithOffscreenFallBack(QByteArray& platforms) {
    if (platforms.isEmpty()) {
        platforms = "offscreen";
        return false;
    }
    for (const QByteArray& name : platforms.split(';'))
        if (name.trimmed().startsWith("offscreen"))
            return false;
    platforms += ";offscreen";
    return true;
}

void SayNoDisplay() {
    std::fputs("scrivolo: cannot open a display\n"
               "A window needs a graphical session (DISPLAY or WAYLAND_DISPLAY). To print a file without\n"
               "one: scrivolo --print-to-pdf OUT.pdf FILE\n",
               stderr);
}

// While the application object starts, a display named but not reachable (a stale DISPLAY), or a
// platform that cannot start (QT_QPA_PLATFORM naming none there is), makes Qt give up with a fatal
// message: that ends the run with ours instead of an abort, followed by what Qt said, which names
// the cause. Qt's own lines, said during a start that goes well, are held back until it has.
class CStartGuard {
public:
    CStartGuard() { m_previous = qInstallMessageHandler(&CStartGuard::Handle); }
    ~CStartGuard() {
        qInstallMessageHandler(m_previous);
        for (const QString& line : Held())
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        Held().clear();
    }
    void ForgetPlatformLines() {
        Held().removeIf([](const QString& line) { return line.startsWith(QStringLiteral("qt.qpa.")); });
    }
    CStartGuard(const CStartGuard&) = delete;
    CStartGuard& operator=(const CStartGuard&) = delete;

private:
    static QStringList& Held() {
        static QStringList lines;
        return lines;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtFatalMsg) {
            QStringList said = Held();
            said << message;
            if (said.join(u'\n').contains(QStringLiteral("connect to display"), Qt::CaseInsensitive))
                SayNoDisplay();
            else
                std::fputs("scrivolo: the window system cannot start\n", stderr);
            for (const QString& line : said)
                std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
            std::fflush(stderr);
            std::_Exit(1);
        }
        Held() << qFormatLogMessage(type, context, message);
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    // Read before the application exists, since that connects to the display.
    const CCommandLineInfo info = CCommandLineInfo::Parse(argc, argv);
    if (!info.m_strError.isEmpty()) {
        Say(stderr, QStringLiteral("scrivolo: %1\n\n%2").arg(info.m_strError, CommandLineUsage()));
        return 2;
    }
    switch (info.m_nShellCommand) {
    case ShellCommand::Help:
    case ShellCommand::Version:
        Say(stdout, info.m_nShellCommand == ShellCommand::Help ? CommandLineUsage() : CommandLineVersion());
        // Help that cannot be written was not given: a full disk or a closed output is an error.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "scrivolo: cannot write the output: %s\n", std::strerror(errno));
            return 1;
        }
        return 0;
    case ShellCommand::AppUnregister:
        // Start-up registers nothing with the system, so there is nothing to take back.
        return 0;
    default:
        break;
    }

    // A run without a window must not need a display: the platform chosen by hand is tried first, as
    // Qt tries each of a list, and the offscreen one where it cannot start (xcb with no display).
    QList<QByteArray> qtArguments = info.m_qtArguments;
    bool bFallBackOffscreen = false;
    if (!info.m_bNeedsDisplay) {
        const qsizetype platformAt = qtArguments.indexOf(QByteArray("-platform"));
        if (platformAt >= 0 && platformAt + 1 < qtArguments.size()) {
            bFallBackOffscreen = WithOffscreenFallBack(qtArguments[platformAt + 1]);
        } else {
            QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
            bFallBackOffscreen = WithOffscreenFallBack(chosen);
            qputenv("QT_QPA_PLATFORM", chosen);
        }
    }
    if (info.m_bNeedsDisplay && !DisplayNamed(info)) {
        SayNoDisplay();
        return 1;
    }

    // The application object reads only its own switches, which the parser set apart; argc and argv
    // must outlive it.
    std::vector<std::string> qtStrings{argv[0]};
    for (const QByteArray& arg : qtArguments)
        qtStrings.emplace_back(arg.constData(), static_cast<std::size_t>(arg.size()));
    std::vector<char*> qtArgv;
    for (std::string& arg : qtStrings)
        qtArgv.push_back(arg.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtStrings.size());

    std::unique_ptr<QApplication> qtApp;
    {
        CStartGuard guard;
        qtApp = std::make_unique<QApplication>(qtArgc, qtArgv.data());
        // What the chosen platform said of its failed start is no news to a print that went on
        // without it.
        if (bFallBackOffscreen && QGuiApplication::platformName() == QStringLiteral("offscreen"))
            guard.ForgetPlatformLines();
    }
    CQuilletApp theApp;

    switch (info.m_nShellCommand) {
    case ShellCommand::PrintToPdf:
        return theApp.PrintToPdf(info.m_strPdfOut, info.m_strMode, CNativePath(info.m_files.front()));
    case ShellCommand::FilePrint:
    case ShellCommand::FilePrintTo:
        return theApp.PrintToPrinter(info);
    default:
        break;
    }

    // A later start hands its files and RFCs to the program already running for this user, which
    // opens them, fetching the RFCs from its library.
    const QString instanceName = CInstanceChannel::DefaultName();
    CInstanceLock instanceLock;
    if (!info.m_bNewInstance) {
        QList<QByteArray> files;
        for (const QByteArray& file : info.m_files)
            files << CNativePath(file).Absolute().Bytes();
        // Too much for the running program to take at once: said, rather than run as a second one.
        if (!instanceName.isEmpty() && !CInstanceChannel::FitsHandOver(files, info.m_rfcNames)) {
            std::fprintf(stderr,
                         "scrivolo: the files and RFCs named take more than %lld bytes; a running "
                         "Scrivolo takes at most that at once (or use --new-instance)\n",
                         static_cast<long long>(CInstanceChannel::MAX_HAND_OVER));
            return 2;
        }
        if (CInstanceChannel::HandOver(instanceName, files, info.m_rfcNames))
            return 0;
        // Of the starts at one moment, the one that takes the lock listens; the others hand over to
        // it once it does. One that never comes to listen (it hangs) leaves them to run alone.
        QDeadlineTimer deadline(20000);
        while (!instanceName.isEmpty() && !instanceLock.TryLock(instanceName) && !deadline.hasExpired()) {
            if (CInstanceChannel::HandOver(instanceName, files, info.m_rfcNames))
                return 0;
            QThread::msleep(50);
        }
    }
    if (!theApp.InitInstance(info))
        return 1;
    if (!info.m_bNewInstance && instanceLock.IsLocked())
        theApp.ListenForLaterStarts(instanceName);
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
