// The RFC Editor's index of every RFC (rfc-index.xml): number, title, authors, date, status and the
// RFCs each one obsoletes and updates or is obsoleted and updated by.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct RfcIndexEntry {
    unsigned number = 0;
    QString title;
    QStringList authors;
    QString date;   // "June 2022"
    QString status; // "INTERNET STANDARD", "PROPOSED STANDARD", ...
    // Documents as the index names them: "RFC2616", and at times "STD0001" or "BCP0014".
    QStringList obsoletes;
    QStringList obsoletedBy;
    QStringList updates;
    QStringList updatedBy;
};

class CRfcIndex {
public:
    // Reads the index; entries that are not RFCs (BCP, STD, FYI, "not issued") are left out.
    // False, with the reason, when the data is not such an index.
    bool Parse(const QByteArray& xml, QString* error = nullptr);
    // Reads the file; false when it cannot be read or parsed.
    bool Load(const QString& path, QString* error = nullptr);

    // The entry of an RFC, or null.
    const RfcIndexEntry* Find(unsigned number) const;
    // In the index's order, ascending numbers.
    const std::vector<RfcIndexEntry>& Entries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    std::vector<RfcIndexEntry> m_entries;
};

// The number of "RFC2616" (leading zeros allowed), 0 for anything else.
unsigned RfcNumberOfDocId(const QString& docId);
