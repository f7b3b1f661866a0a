// The file that --print-to-pdf writes: what it may replace, and how it gets there whole.
#pragma once

#include "native_path.h"

#include <QString>
#include <QTemporaryFile>

#include <memory>

class CPdfOutput {
public:
    explicit CPdfOutput(const QString& outPath);
    // Leaves no draft behind, and gives the signals back to what handled them before Open().
    ~CPdfOutput();
    CPdfOutput(const CPdfOutput&) = delete;
    CPdfOutput& operator=(const CPdfOutput&) = delete;

    // Makes ready to write the PDF printed from input; returns why it may not be written, or an
    // empty string. A missing file may be created; an existing one is replaced only when it is
    // itself a PDF (it begins with "%PDF-") and is not the input under another name (a hard or a
    // symbolic link). The file on disk stays as it is until Commit(). Drafts of earlier runs that
    // were killed, older than a day, are removed from the output's folder, and SIGTERM, SIGINT and
    // SIGHUP remove this run's drafts before they end the program.
    QString Open(const CNativePath& input);
    // Where the printer writes the PDF first: a hidden file beside the output.
    QString DraftPath() const;
    // Puts the finished draft in place through a second temporary file beside the output, which
    // takes its place only once complete: a failure leaves no partial file and an earlier output as
    // it was. The draft is read through a mapping and the result written as it is made, so memory
    // does not grow with the size of the PDF. Returns the reason of a failure, or an empty string.
    QString Commit();

    // What the drafts' names look like, "*" standing for the part that differs.
    static QString DraftPattern();

private:
    QString m_strPath;   // as given, for messages
    QString m_strTarget; // the file that is written: the output with its links followed
    std::unique_ptr<QTemporaryFile> m_pDraft;
    std::unique_ptr<QTemporaryFile> m_pFinal;
    bool m_bSignalsCaught = false;
};
