#include "recent_file_list.h"

#include "profile.h"

#include <QDir>
#include <QFileInfo>

CRecentFileList::CRecentFileList(QString section, QString entryFormat, int nSize, int nMaxDisplayLength)
    : m_strSection(std::move(section)), m_strEntryFormat(std::move(entryFormat)), m_nSize(nSize),
      m_nMaxDisplayLength(nMaxDisplayLength) {}

void CRecentFileList::Add(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_arrNames.removeAll(absolute);
    m_arrNames.prepend(absolute);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex >= 0 && nIndex < m_arrNames.size())
        m_arrNames.removeAt(nIndex);
}

QString CRecentFileList::GetDisplayName(int nIndex) const {
    return AbbreviatePath(QDir::toNativeSeparators(m_arrNames[nIndex]), m_nMaxDisplayLength);
}

QString CRecentFileList::AbbreviatePath(const QString& path, int nMaxLength) {
    if (path.size() <= nMaxLength)
        return path;
    const QChar sep = QDir::separator();
    const int lastSep = path.lastIndexOf(sep);
    const QString name = lastSep < 0 ? path : path.mid(lastSep + 1);
    if (name.size() >= nMaxLength - 4)
        return name.size() <= nMaxLength ? name : name.left(nMaxLength - 3) + QStringLiteral("...");
    // The root or first folder, "...", then as many trailing folders as fit with the file name.
    const int firstSep = path.indexOf(sep, path.startsWith(sep) ? 1 : 0);
    const QString head = firstSep < 0 ? QString() : path.left(firstSep + 1);
    QString tail = sep + name;
    int cut = lastSep;
    while (cut > 0) {
        const int prev = path.lastIndexOf(sep, cut - 1);
        if (prev < firstSep)
            break;
        const QString longer = path.mid(prev, cut - prev) + tail;
        if (head.size() + 3 + longer.size() > nMaxLength)
            break;
        tail = longer;
        cut = prev;
    }
    const QString result = head + QStringLiteral("...") + tail;
    return result.size() <= nMaxLength ? result : QStringLiteral("...") + tail.right(nMaxLength - 3);
}

void CRecentFileList::ReadList() {
    m_arrNames.clear();
    for (int i = 1; i <= m_nSize; ++i) {
        const QString name = CProfile::GetProfileString(m_strSection, m_strEntryFormat.arg(i));
        if (!name.isEmpty() && !m_arrNames.contains(name))
            m_arrNames.append(name);
    }
}

void CRecentFileList::WriteList() const {
    bool same = true;
    for (int i = 0; i < m_nSize && same; ++i)
        same = CProfile::GetProfileString(m_strSection, m_strEntryFormat.arg(i + 1)) ==
               (i < m_arrNames.size() ? m_arrNames[i] : QString());
    if (same)
        return;
    // The whole list is written anew, so that no entry of an older, longer list stays behind.
    CProfileBatch batch;
    CProfile::DeleteSection(m_strSection);
    for (int i = 0; i < m_arrNames.size(); ++i)
        CProfile::WriteProfileString(m_strSection, m_strEntryFormat.arg(i + 1), m_arrNames[i]);
}
