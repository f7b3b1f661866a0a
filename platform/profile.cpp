#include "profile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <limits>
#include <memory>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr char ORGANISATION[] = "Morvenic";
constexpr char APPLICATION[] = "Scrivolo";

QString& StorageRoot() {
    static QString root;
    return root;
}

QSettings::Format StorageFormat() {
    // On Windows the native format is the registry, which setPath cannot redirect; an INI file can
    // live anywhere on every platform.
    return StorageRoot().isEmpty() ? QSettings::NativeFormat : QSettings::IniFormat;
}

// The one store that a batch gathers its writes in; none outside a batch.
struct CBatchState {
    int depth = 0;
    std::unique_ptr<QSettings> settings;
};

CBatchState& Batch() {
    static CBatchState state;
    return state;
}

bool& WritesDisabled() {
    static bool disabled = false;
    return disabled;
}

// What is known of the settings file of the current storage root: whether it may be written, and,
// when it may not, the copy of what could be read of it, which the store reads instead.
struct CStoreState {
    QString path;
    bool bChecked = false;
    bool bUnsafe = false;
    bool bNoticeTaken = false;
    QString reason;
    std::unique_ptr<QTemporaryFile> copy;
};

CStoreState& Store() {
    static CStoreState state;
    return state;
}

// A settings file never holds more than this; the rest of a FIFO's bytes is not settings.
constexpr qint64 kMaxCopiedBytes = 64 * 1024;

// The bytes waiting in a FIFO, read without waiting for a writer. Devices are not opened at all:
// opening some of them does something, and none holds settings.
QByteArray ReadWithoutWaiting(const QString& path) {
    QByteArray bytes;
#if defined(Q_OS_UNIX)
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0 || !S_ISFIFO(target.st_mode))
        return bytes;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    while (bytes.size() < kMaxCopiedBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
    return bytes.left(kMaxCopiedBytes);
}

// Looks at the settings file once per storage root: a store that must not be written stays so for
// the run, even if the file is put right meanwhile, so that the run never writes over what it could
// not read.
CStoreState& CheckedStore() {
    CStoreState& state = Store();
    const QString path = CProfile::StorageFilePath();
    if (state.bChecked && state.path == path)
        return state;
    state = CStoreState{};
    state.path = path;
    state.bChecked = true;
    if (path.isEmpty())
        return state;
    // QFileInfo follows links: a missing file, a link to none, a regular file and a link to one may
    // be written.
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return state;
    state.bUnsafe = true;
    state.reason =
        QStringLiteral("Scrivolo cannot save its settings in this session: %1 is not a regular file.")
            .arg(QDir::toNativeSeparators(path));
    state.copy = std::make_unique<QTemporaryFile>();
    if (state.copy->open()) {
        state.copy->write(ReadWithoutWaiting(path));
        state.copy->flush();
    }
    return state;
}

std::unique_ptr<QSettings> OpenStore() {
    const CStoreState& state = CheckedStore();
    if (state.bUnsafe)
        return std::make_unique<QSettings>(state.copy->fileName(), QSettings::IniFormat);
    return std::make_unique<QSettings>(StorageFormat(), QSettings::UserScope, ORGANISATION, APPLICATION);
}

bool StoreWritable() {
    return !WritesDisabled() && !CheckedStore().bUnsafe;
}

// One QSettings per call outside a batch: Qt shares the parsed store between instances, and each
// writer flushes on its own, so that a value written is on disk before the call returns. Inside a
// batch every call uses the batch's store, which reaches the disk when the batch ends.
class CProfileAccess {
public:
    explicit CProfileAccess(const QString& section) {
        if (Batch().depth > 0) {
            m_pSettings = Batch().settings.get();
        } else {
            m_own = OpenStore();
            m_pSettings = m_own.get();
        }
        if (!section.isEmpty()) {
            m_pSettings->beginGroup(section);
            m_bGrouped = true;
        }
    }
    ~CProfileAccess() {
        if (m_bGrouped)
            m_pSettings->endGroup();
    }
    CProfileAccess(const CProfileAccess&) = delete;
    CProfileAccess& operator=(const CProfileAccess&) = delete;
    QSettings& operator*() { return *m_pSettings; }
    QSettings* operator->() { return m_pSettings; }

    // A write that the store refuses must not linger in Qt's shared copy, where later reads of this
    // run would find it, so nothing is changed unless the store can be written.
    bool CanWrite() { return StoreWritable() && m_pSettings->isWritable(); }
    bool Flush() {
        if (!m_own)
            return m_pSettings->status() == QSettings::NoError;
        m_pSettings->sync();
        return m_pSettings->status() == QSettings::NoError;
    }

private:
    std::unique_ptr<QSettings> m_own;
    QSettings* m_pSettings = nullptr;
    bool m_bGrouped = false;
};

} // namespace

namespace profile_detail {

std::optional<std::uint32_t> ProfileIntFromVariant(const QVariant& value) {
    constexpr qint64 lowest = std::numeric_limits<std::int32_t>::min();
    constexpr qint64 highest = std::numeric_limits<std::uint32_t>::max();
    switch (value.typeId()) {
    case QMetaType::Int:
        return static_cast<std::uint32_t>(value.toInt());
    case QMetaType::UInt:
        return value.toUInt();
    case QMetaType::LongLong: {
        const qint64 n = value.toLongLong();
        if (n < lowest || n > highest)
            return std::nullopt;
        return static_cast<std::uint32_t>(n);
    }
    case QMetaType::ULongLong: {
        const quint64 n = value.toULongLong();
        if (n > static_cast<quint64>(highest))
            return std::nullopt;
        return static_cast<std::uint32_t>(n);
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok, 10);
        if (!ok || n < lowest || n > highest)
            return std::nullopt;
        return static_cast<std::uint32_t>(n);
    }
    default:
        return std::nullopt;
    }
}

} // namespace profile_detail

QString CProfile::GetProfileString(const QString& section, const QString& entry,
                                   const QString& defaultValue) {
    CProfileAccess profile(section);
    const QVariant value = profile->value(entry);
    // A list (an INI line with unquoted commas) or binary data is not a string value.
    if (value.typeId() != QMetaType::QString)
        return defaultValue;
    return value.toString();
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    CProfileAccess profile(section);
    if (!profile.CanWrite())
        return false;
    // A value that is stored already is not stored again: every write rewrites the whole file.
    const QVariant stored = profile->value(entry);
    if (stored.typeId() == QMetaType::QString && stored.toString() == value)
        return true;
    profile->setValue(entry, value);
    return profile.Flush();
}

std::uint32_t CProfile::GetProfileInt(const QString& section, const QString& entry,
                                      std::uint32_t defaultValue) {
    CProfileAccess profile(section);
    return profile_detail::ProfileIntFromVariant(profile->value(entry)).value_or(defaultValue);
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, std::uint32_t value) {
    CProfileAccess profile(section);
    if (!profile.CanWrite())
        return false;
    if (profile_detail::ProfileIntFromVariant(profile->value(entry)) == value)
        return true;
    // As a signed 32-bit number the registry keeps it as a DWORD, bit for bit.
    profile->setValue(entry, static_cast<qint32>(value));
    return profile.Flush();
}

QByteArray CProfile::GetProfileBinary(const QString& section, const QString& entry) {
    CProfileAccess profile(section);
    const QVariant value = profile->value(entry);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

bool CProfile::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value) {
    CProfileAccess profile(section);
    if (!profile.CanWrite())
        return false;
    profile->setValue(entry, value);
    return profile.Flush();
}

bool CProfile::HasEntry(const QString& section, const QString& entry) {
    CProfileAccess profile(section);
    return profile->contains(entry);
}

bool CProfile::DeleteSection(const QString& section) {
    CProfileAccess profile(QString{});
    if (!profile.CanWrite())
        return false;
    profile->beginGroup(section);
    const bool empty = profile->allKeys().isEmpty();
    profile->endGroup();
    if (empty)
        return true;
    profile->remove(section);
    return profile.Flush();
}

void CProfile::SetStorageRoot(const QString& folder) {
    StorageRoot() = folder;
    if (!folder.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

QString CProfile::StorageFilePath() {
    if (!StorageRoot().isEmpty())
        return StorageRoot() +
               QStringLiteral("/%1/%2.ini").arg(QLatin1String(ORGANISATION), QLatin1String(APPLICATION));
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Where Qt keeps a user's native settings on such systems.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/%1/%2.conf").arg(QLatin1String(ORGANISATION), QLatin1String(APPLICATION));
#else
    return QString();
#endif
}

QString CProfile::TakeStoreNotice() {
    CStoreState& state = CheckedStore();
    if (!state.bUnsafe || state.bNoticeTaken)
        return QString();
    state.bNoticeTaken = true;
    return state.reason;
}

void CProfile::SetWritesDisabled(bool disabled) {
    WritesDisabled() = disabled;
}

CProfileBatch::CProfileBatch() {
    if (Batch().depth++ == 0)
        Batch().settings = OpenStore();
}

CProfileBatch::~CProfileBatch() {
    if (--Batch().depth == 0) {
        Batch().settings->sync();
        Batch().settings.reset();
    }
}
