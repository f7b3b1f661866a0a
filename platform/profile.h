// The per-user profile: named values in sections, kept by QSettings in the platform's native store
// (the registry key HKEY_CURRENT_USER\Software\Morvenic\Scrivolo on Windows,
// ~/.config/Morvenic/Scrivolo.conf on Linux). Sections are groups.
//
// Reads never fail: a value that is missing, of the wrong type or unparsable yields the caller's
// default. Writes reach the store before they return (outside a CProfileBatch); a value that is
// stored already is not written again; a write that cannot be stored returns false, which callers
// are free to ignore.
//
// The settings file is replaced on every write, and the replacing follows a symbolic link: so it is
// written only while it is missing, a regular file, or a link to one of those. Anything else (a FIFO,
// a directory, a device, or a link to one) is never opened by the store, which would block on a FIFO
// or replace a device: a FIFO's waiting bytes are read without waiting, and for the rest of the run
// the settings are read-only.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

class CProfile {
public:
    static QString GetProfileString(const QString& section, const QString& entry,
                                    const QString& defaultValue = QString());
    static bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

    // Integers are 32-bit values kept bit for bit: -1 reads as 0xFFFFFFFF.
    static std::uint32_t GetProfileInt(const QString& section, const QString& entry,
                                       std::uint32_t defaultValue);
    static bool WriteProfileInt(const QString& section, const QString& entry, std::uint32_t value);

    // Binary values, such as a window's geometry; empty when missing or not binary.
    static QByteArray GetProfileBinary(const QString& section, const QString& entry);
    static bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value);

    static bool HasEntry(const QString& section, const QString& entry);
    // Removes the section with all its values.
    static bool DeleteSection(const QString& section);

    // Keeps the profile in an INI file under folder instead of the native store, so that tests never
    // touch the user's settings; an empty folder returns to the native store. The file is
    // folder/Morvenic/Scrivolo.ini.
    static void SetStorageRoot(const QString& folder);

    // The file that holds the profile, empty where the store is no file (the registry).
    static QString StorageFilePath();
    // Why the settings cannot be saved, the first time it is asked in a run of a store that must not
    // be written; empty when they can be saved and after the first answer, so that it is said once.
    static QString TakeStoreNotice();
    // While set, nothing is written and writes return false: a run that only prints leaves the
    // user's settings as they were.
    static void SetWritesDisabled(bool disabled);
};

// While one lives, the profile's writes gather in one store and reach the disk together when the
// last one ends, so that several values that change together rewrite the file once. A write inside
// reports only whether the store could take it.
class CProfileBatch {
public:
    CProfileBatch();
    ~CProfileBatch();
    CProfileBatch(const CProfileBatch&) = delete;
    CProfileBatch& operator=(const CProfileBatch&) = delete;
};

namespace profile_detail {
// The 32-bit value that a stored value holds: an integer from -2^31 to 2^32 - 1 (as a number or as
// decimal text, blanks around it allowed), taken modulo 2^32; nothing for anything else.
std::optional<std::uint32_t> ProfileIntFromVariant(const QVariant& value);
} // namespace profile_detail
