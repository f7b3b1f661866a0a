#include "profile.h"

#include <QSettings>

#include <limits>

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

// One QSettings per call: Qt shares the parsed store between instances, and each writer flushes on
// its own, so that a value written is on disk before the call returns.
class CProfileAccess {
public:
    explicit CProfileAccess(const QString& section)
        : m_settings(StorageFormat(), QSettings::UserScope, ORGANISATION, APPLICATION) {
        if (!section.isEmpty())
            m_settings.beginGroup(section);
    }
    QSettings& operator*() { return m_settings; }
    QSettings* operator->() { return &m_settings; }

    // A write that the store refuses must not linger in Qt's shared copy, where later reads of this
    // run would find it, so nothing is changed unless the store can be written.
    bool CanWrite() { return m_settings.isWritable(); }
    bool Flush() {
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }

private:
    QSettings m_settings;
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
    // As a signed 32-bit number the registry keeps it as a DWORD, bit for bit.
    profile->setValue(entry, static_cast<qint32>(value));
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
    profile->remove(section);
    return profile.Flush();
}

void CProfile::SetStorageRoot(const QString& folder) {
    StorageRoot() = folder;
    if (!folder.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}
