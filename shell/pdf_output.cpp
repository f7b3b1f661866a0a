// The output of --print-to-pdf: the refusals that keep other files safe, the drafts beside the
// output and their removal however the run ends, and the compacted PDF put in place whole.
#include "pdf_output.h"

#include "pdf_compactor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char PDF_MAGIC[] = "%PDF-";
constexpr qsizetype PDF_MAGIC_SIZE = sizeof PDF_MAGIC - 1;
// What a complete PDF ends with, give or take a line end.
constexpr char PDF_TRAILER[] = "%%EOF";
constexpr char DRAFT_PREFIX[] = ".scrivolo-draft-";
constexpr char DRAFT_SUFFIX[] = ".pdf";
// A draft this old belongs to no run still going: a print takes seconds.
constexpr qint64 STALE_DRAFT_SECONDS = 24 * 60 * 60;
constexpr int CAUGHT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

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

QString SystemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// The drafts that a signal removes. A handler may only touch what is already in place, so the paths
// are kept as bytes in fixed buffers, written before the handler is installed.
struct CaughtDrafts {
    std::array<std::array<char, PATH_MAX>, 2> paths{};
    std::array<struct sigaction, std::size(CAUGHT_SIGNALS)> previous{};
};
CaughtDrafts g_caughtDrafts;

void RemoveDraftsAndEnd(int sig) {
    for (const auto& path : g_caughtDrafts.paths)
        if (path[0] != '\0')
            unlink(path.data());
    // The program ends as the signal would have ended it, for whoever waits on its status.
    signal(sig, SIG_DFL);
    raise(sig);
}

void KeepForSignals(std::size_t slot, const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    auto& buffer = g_caughtDrafts.paths[slot];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), buffer.size() - 1);
    std::memcpy(buffer.data(), bytes.constData(), n);
    buffer[n] = '\0';
}

// Removes the drafts of earlier runs in folder that a kill or a crash left: only regular files of
// this user, named exactly as drafts are, and older than a day.
void RemoveStaleDrafts(const QString& folder) {
    static const QRegularExpression name(QStringLiteral("^\\.scrivolo-draft-[A-Za-z0-9]{6}\\.pdf$"));
    const QDir dir(folder);
    const std::time_t now = std::time(nullptr);
    for (const QString& entry :
         dir.entryList({CPdfOutput::DraftPattern()}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.match(entry).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        struct stat st {};
        if (lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid())
            continue;
        if (now - st.st_mtime > STALE_DRAFT_SECONDS)
            unlink(path.constData());
    }
}

// The file that writing to path writes: a symbolic link is followed to its target, which need not
// exist yet.
QString FollowLinks(const QString& path) {
    QString target = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return QFileInfo(target).absoluteFilePath();
}

} // namespace

CPdfOutput::CPdfOutput(const QString& outPath) : m_strPath(outPath), m_strTarget(FollowLinks(outPath)) {}

CPdfOutput::~CPdfOutput() {
    if (m_bSignalsCaught) {
        for (std::size_t i = 0; i < std::size(CAUGHT_SIGNALS); ++i)
            sigaction(CAUGHT_SIGNALS[i], &g_caughtDrafts.previous[i], nullptr);
        for (auto& path : g_caughtDrafts.paths)
            path[0] = '\0';
    }
}

QString CPdfOutput::DraftPattern() {
    return QString::fromLatin1(DRAFT_PREFIX) + u'*' + QString::fromLatin1(DRAFT_SUFFIX);
}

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
        return CannotWrite(m_strPath, SystemReason(errno));
    }
    const QString folder = QFileInfo(m_strTarget).absolutePath();
    RemoveStaleDrafts(folder);
    // Both files are made beside the output, so that an unwritable place shows before anything is
    // printed and the last step is a rename within one file system.
    const QString pattern = folder + u'/' + QString::fromLatin1(DRAFT_PREFIX) + QStringLiteral("XXXXXX") +
                            QString::fromLatin1(DRAFT_SUFFIX);
    m_pDraft = std::make_unique<QTemporaryFile>(pattern);
    m_pFinal = std::make_unique<QTemporaryFile>(pattern);
    for (QTemporaryFile* file : {m_pDraft.get(), m_pFinal.get()})
        if (!file->open())
            return CannotWrite(m_strPath, file->errorString());
    KeepForSignals(0, m_pDraft->fileName());
    KeepForSignals(1, m_pFinal->fileName());
    struct sigaction action {};
    action.sa_handler = RemoveDraftsAndEnd;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(CAUGHT_SIGNALS); ++i)
        sigaction(CAUGHT_SIGNALS[i], &action, &g_caughtDrafts.previous[i]);
    m_bSignalsCaught = true;
    return {};
}

QString CPdfOutput::DraftPath() const {
    return m_pDraft != nullptr ? m_pDraft->fileName() : QString();
}

QString CPdfOutput::Commit() {
    if (m_pDraft == nullptr || m_pFinal == nullptr)
        return CannotWrite(m_strPath, QStringLiteral("the output was not opened"));
    QFile draft(DraftPath());
    if (!draft.open(QIODevice::ReadOnly))
        return CannotWrite(m_strPath, draft.errorString());
    // The PDF engine does not tell of a failed write (a full disk): the file is then cut short.
    if (!EndsWithPdfTrailer(draft))
        return CannotWrite(m_strPath, QStringLiteral("the PDF could not be completed"));
    const qint64 size = draft.size();
    uchar* mapped = draft.map(0, size);
    if (mapped == nullptr)
        return CannotWrite(m_strPath, draft.errorString());
    const QByteArray printed = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
    QTemporaryFile& out = *m_pFinal;
    if (!CompactPdfText(printed, out)) {
        // Laid out otherwise than the compactor knows, or a write failed: the draft goes as it is.
        if (!out.seek(0) || !out.resize(0))
            return CannotWrite(m_strPath, out.errorString());
        constexpr qint64 kChunk = 1 << 20;
        for (qint64 at = 0; at < size; at += kChunk) {
            const qint64 n = std::min(kChunk, size - at);
            if (out.write(printed.constData() + at, n) != n)
                return CannotWrite(m_strPath, out.errorString());
        }
    }
    if (!out.flush())
        return CannotWrite(m_strPath, out.errorString());
    if (fsync(out.handle()) != 0)
        return CannotWrite(m_strPath, SystemReason(errno));
    // The new file gets the mode of the one it replaces, or that of a file made afresh.
    struct stat existing {};
    mode_t mode = 0;
    if (stat(QFile::encodeName(m_strTarget).constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(out.handle(), mode) != 0)
        return CannotWrite(m_strPath, SystemReason(errno));
    if (std::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(m_strTarget).constData()) != 0)
        return CannotWrite(m_strPath, SystemReason(errno));
    out.setAutoRemove(false);
    return {};
}
