// A file name as the system spells it: the bytes of a command-line argument, which need not be
// UTF-8. Text (QString) cannot hold every such name, so the open path carries the bytes and shows
// them decoded, bytes that are not UTF-8 as replacement characters.
#pragma once

#include <QByteArray>
#include <QString>

class QFile;

class CNativePath {
public:
    enum class Kind { Missing, Folder, Regular, Other };

    CNativePath() = default;
    explicit CNativePath(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // The name as the system spells this text.
    static CNativePath FromText(const QString& path);

    const QByteArray& Bytes() const { return m_bytes; }
    bool IsEmpty() const { return m_bytes.isEmpty(); }
    // For titles, menus and messages.
    QString ToText() const;
    // Made absolute against the current folder, "." and ".." taken away as names, links left alone.
    CNativePath Absolute() const;
    // Every link resolved; empty when the file cannot be reached.
    CNativePath Canonical() const;
    Kind GetKind() const;
    // The length as the file system states it (0 for most devices, pipes and /proc files).
    qint64 Size() const;
    // Opens the file for reading; false with the system's reason in *error.
    bool OpenReadOnly(QFile& file, QString* error) const;

    friend bool operator==(const CNativePath&, const CNativePath&) = default;

private:
    QByteArray m_bytes;
};
