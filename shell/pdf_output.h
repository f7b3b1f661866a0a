// The file that --print-to-pdf writes: what it may replace, and how it gets there whole.
#pragma once

#include "native_path.h"

#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

class CPdfOutput {
public:
    explicit CPdfOutput(const QString& outPath);

    // Makes ready to write the PDF printed from input; returns why it may not be written, or an
    // empty string. A missing file may be created; an existing one is replaced only when it is
    // itself a PDF (it begins with "%PDF-") and is not the input under another name (a hard or a
    // symbolic link). The file on disk stays as it is until Commit().
    QString Open(const CNativePath& input);
    // Where the printer writes the PDF first.
    QString DraftPath() const;
    // Puts the finished draft in place through a temporary file beside the output, which takes its
    // place only once complete: a failure leaves no partial file and an earlier output as it was.
    // Returns the reason of a failure, or an empty string.
    QString Commit();

private:
    QString m_strPath;
    QTemporaryDir m_work;
    QSaveFile m_save;
};
