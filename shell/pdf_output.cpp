#include "pdf_output.h"

#include "pdf_compactor.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr char PDF_MAGIC[] = "%PDF-";
constexpr qsizetype PDF_MAGIC_SIZE = sizeof PDF_MAGIC - 1;
// What a complete PDF ends with, give or take a line end.
constexpr char PDF_TRAILER[] = "%%EOF";

bool BeginsWithPdfMagic(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(PDF_MAGIC_SIZE) == PDF_MAGIC;
}

bool EndsWithPdfTrailer(QFile& file) {
    const qint64 size = file.size();
    if (size < 32 || !file.seek(size - 16))
        return false;
    const QByteArray tail = file.read(16);
    return tail.trimmed().endsWith(PDF_TRAILER) && file.seek(0);
}

QString CannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("cannot write '%1': %2").arg(path, reason);
}

} // namespace

CPdfOutput::CPdfOutput(const QString& outPath) : m_strPath(outPath), m_save(outPath) {}

QString CPdfOutput::Open(const CNativePath& input) {
    struct stat target {};
    // Links are followed: what counts is the file that would be written.
    if (stat(QFile::encodeName(m_strPath).constData(), &target) == 0) {
        struct stat source {};
        if (stat(input.Bytes().constData(), &source) == 0 && source.st_dev == target.st_dev &&
            source.st_ino == target.st_ino)
            return QStringLiteral("%1 is the file to print; it was not overwritten.").arg(m_strPath);
        if (S_ISDIR(target.st_mode))
            return CannotWrite(m_strPath, QStringLiteral("it is a folder"));
        // Only a regular file is looked into: a pipe or a device could block the read.
        if (!S_ISREG(target.st_mode) || !BeginsWithPdfMagic(m_strPath))
            return QStringLiteral("%1 exists and is not a PDF; it was not overwritten.").arg(m_strPath);
    } else if (errno != ENOENT) {
        return CannotWrite(m_strPath, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!m_work.isValid())
        return QStringLiteral("cannot make a temporary folder: %1").arg(m_work.errorString());
    // Opening makes the temporary file beside the output, so an unwritable place shows before
    // anything is printed.
    if (!m_save.open(QIODevice::WriteOnly))
        return CannotWrite(m_strPath, m_save.errorString());
    return {};
}

QString CPdfOutput::DraftPath() const {
    return m_work.filePath(QStringLiteral("print.pdf"));
}

QString CPdfOutput::Commit() {
    QFile draft(DraftPath());
    if (!draft.open(QIODevice::ReadOnly))
        return CannotWrite(m_strPath, draft.errorString());
    // The PDF engine does not tell of a failed write (a full disk): the file is then cut short.
    if (!EndsWithPdfTrailer(draft))
        return CannotWrite(m_strPath, QStringLiteral("the PDF could not be completed"));
    const QByteArray printed = draft.readAll();
    if (printed.size() != draft.size())
        return CannotWrite(m_strPath, draft.errorString());
    const QByteArray compact = CompactPdfText(printed);
    if (m_save.write(compact) != compact.size())
        return CannotWrite(m_strPath, m_save.errorString());
    if (!m_save.commit())
        return CannotWrite(m_strPath, m_save.errorString());
    return {};
}
