// The recent-file list: the last files opened, newest first, kept in the profile section
// "Recent File List" as "File1" to "FileN".
#pragma once

#include <QString>
#include <QStringList>

// The program's list: eight files, each shown in at most 30 characters.
inline constexpr int RECENT_FILE_COUNT = 8;
inline constexpr int RECENT_FILE_DISPLAY_LENGTH = 30;

class CRecentFileList {
public:
    CRecentFileList(QString section, QString entryFormat, int nSize, int nMaxDisplayLength);

    void Add(const QString& path);
    void Remove(int nIndex);
    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    const QString& operator[](int nIndex) const { return m_arrNames[nIndex]; }
    // The path as a menu shows it: at most nMaxDisplayLength characters, the file name kept.
    QString GetDisplayName(int nIndex) const;
    static QString AbbreviatePath(const QString& path, int nMaxLength);

    void ReadList();
    void WriteList() const;

private:
    QString m_strSection;
    QString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    QStringList m_arrNames;
};
