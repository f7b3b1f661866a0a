/*
 * Turns the XML index of RFCs into entries sorted by number and finds them by binary search. Load
 * hands the file's bytes to Parse, which builds one entry from each rfc-entry element through
 * ReadEntry and ReadDocIds. These helpers must consume the element they are given up to its end,
 * or the loops above them would lose their level.
 */
#include "rfc_index.h"

#include "rfc_text.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>

// "RFC0010" gives 10; "BCP0014", "RFC" and "RFC12a" give 0, as does a number too large for
// unsigned.
unsigned RfcNumberOfDocId(const QString& docId) {
    if (!docId.startsWith(QLatin1String("RFC")))
        return 0;
    bool ok = false;
    const unsigned number = docId.mid(3).toUInt(&ok);
    return ok ? number : 0;
}

namespace {

// The doc-id children of a list element (obsoletes, updated-by, ...), the reader left at its end.
QStringList ReadDocIds(QXmlStreamReader& xml) {
    QStringList ids;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("doc-id"))
            ids << xml.readElementText().trimmed();
        else
            xml.skipCurrentElement();
    }
    return ids;
}

// Absent elements leave their fields at the defaults, and the order of the children does not
// matter. Without a usable doc-id the number is not set to a positive value, and Parse drops the
// entry.
RfcIndexEntry ReadEntry(QXmlStreamReader& xml) {
    RfcIndexEntry entry;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("doc-id")) {
            entry.number = RfcNumberOfDocId(xml.readElementText().trimmed());
        } else if (name == QLatin1String("title")) {
            entry.title = xml.readElementText().simplified();
        } else if (name == QLatin1String("author")) {
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("name"))
                    entry.authors << xml.readElementText().simplified();
                else
                    xml.skipCurrentElement();
            }
        } else if (name == QLatin1String("date")) {
            QString month;
            QString year;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("month"))
                    month = xml.readElementText().trimmed();
                else if (xml.name() == QLatin1String("year"))
                    year = xml.readElementText().trimmed();
                else
                    xml.skipCurrentElement();
            }
            // "June" and "2022" make "June 2022"; with the year alone the trim removes the leading
            // space.
            entry.date = (month + QLatin1Char(' ') + year).trimmed();
        } else if (name == QLatin1String("current-status")) {
            entry.status = xml.readElementText().simplified();
        } else if (name == QLatin1String("obsoletes")) {
            entry.obsoletes = ReadDocIds(xml);
        } else if (name == QLatin1String("obsoleted-by")) {
            entry.obsoletedBy = ReadDocIds(xml);
        } else if (name == QLatin1String("updates")) {
            entry.updates = ReadDocIds(xml);
        } else if (name == QLatin1String("updated-by")) {
            entry.updatedBy = ReadDocIds(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    return entry;
}

} // namespace

bool CRfcIndex::Parse(const QByteArray& data, QString* error) {
    m_entries.clear();
    QXmlStreamReader xml(data);
    // Empty or broken data reports the reader's own error; well-formed XML with another root has
    // none, hence the fixed text.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("rfc-index")) {
        if (error != nullptr)
            *error = xml.hasError() ? xml.errorString() : QStringLiteral("not an RFC index");
        return false;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("rfc-entry")) {
            RfcIndexEntry entry = ReadEntry(xml);
            if (entry.number > 0)
                m_entries.push_back(std::move(entry));
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loop ends alike at the root's end and at an error, so the difference is tested here. A
    // file cut short yields no entries rather than a part of them.
    if (xml.hasError()) {
        m_entries.clear();
        if (error != nullptr)
            *error = xml.errorString();
        return false;
    }
    // Find relies on this order. Entries with equal numbers keep their file order, and Find
    // returns the first.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const RfcIndexEntry& a, const RfcIndexEntry& b) { return a.number < b.number; });
    return true;
}

// A file that cannot be opened leaves the present entries as they are, while Parse clears them
// first.
bool CRfcIndex::Load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    return Parse(file.readAll(), error);
}

// With entries 10, 20 and 30, searching 25 lands on 30 and gives null, as does 40 at the end. The
// pointer holds until the next Parse.
const RfcIndexEntry* CRfcIndex::Find(unsigned number) const {
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), number,
                                     [](const RfcIndexEntry& e, unsigned n) { return e.number < n; });
    return it != m_entries.end() && it->number == number ? &*it : nullptr;
}
