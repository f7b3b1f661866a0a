// Opening a web address or a file in another program: the one way the program does it. The desktop's
// own opener is asked first; when it cannot, the user's default web browser is started directly, as a
// program with an argument list. Nothing goes through a shell, so a target holding blanks, quotes or
// shell syntax reaches the other program as one argument and runs nothing of its own.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Show states of the opening calls. Qt leaves the window state to the program that opens, so they
// are accepted and passed on nowhere.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// Results of OpenLink: above 32 on success, else one of the error codes below.
inline constexpr int OPEN_SUCCEEDED = 42;
inline constexpr int OPEN_OUT_OF_RESOURCES = 0;
inline constexpr int OPEN_FILE_NOT_FOUND = 2;
inline constexpr int OPEN_PATH_NOT_FOUND = 3;
inline constexpr int OPEN_ACCESS_DENIED = 5;
inline constexpr int OPEN_BAD_PROGRAM = 11;
inline constexpr int OPEN_NO_ASSOCIATION = 31;

// Opens target, a web address ("https:", "mailto:", ...) or a file path; returns a result as above.
int OpenLink(const QString& target, int nShowCmd);

// The explanation of an error code, "Unknown Error (N) occurred." for a code without one.
QString OpenErrorText(int code);
// Reports a failed OpenLink in a message box: "Unable to open hyperlink:", a blank line, the text.
void ShowOpenError(int code);

// The desktop's opener; true when it took the address. Tests put a fake in its place; an empty
// function restores the desktop's own.
using DesktopOpener = std::function<bool(const QUrl& url)>;
void SetDesktopOpener(DesktopOpener opener);

namespace open_link_detail {
// The command line of the desktop entry that the desktop registers for web pages, split into the
// program and its arguments as the entry's Exec key gives them; nothing when no usable entry is
// registered. The locations are those of the XDG base directories, read from the environment.
std::optional<QStringList> DefaultBrowserCommand();
// Splits the value of an Exec key into its arguments, quotes and escapes resolved.
QStringList SplitExec(const QString& exec);
// The arguments that start the browser on target: the first of the field codes %u, %U, %f, %F takes
// target in its place, as one argument or within the argument that holds it; other field codes go;
// "%%" is a percent sign; without a field code, target is appended as a last argument.
QStringList BrowserArguments(const QStringList& command, const QString& target);
} // namespace open_link_detail
