// The library index: every RFC and draft file of the library folders in one SQLite database
// (library.sqlite, WAL mode): per document its name, title, date and status, one full-text row
// per section (FTS5, porter stemming), the RFCs and drafts it cites, and the RFC index's
// obsoletes / updates relations. No Qt, so that scrivolo-text uses it as the program does.
//
// One writer at a time: a lock file beside the database decides it, and any other copy opens the
// database read-only and only searches. A file that is not a database of ours, or is damaged, is
// moved aside and built again; one written by a newer schema, one that this user may not write and
// one in a folder that this user may not write are left alone and searched read-only; anything but
// a file at the database's place (a folder, a device) is never touched and search is off. No call
// throws for the database's sake: what goes wrong is one message in Messages().
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSqliteDb;
class CSqliteError;
struct SectionLengths;

struct LibrarySearchHit {
    std::string document; // "RFC9110" or a draft's name
    std::string title;
    std::string anchor;  // "7.2", "A.1", empty for the text before the first heading
    std::string heading; // the section's heading line
    std::string snippet; // UTF-8, the matched words between the marks of the search
    std::string status;  // the RFC index's status, else the text's category
    std::vector<std::string> obsoletedBy;
    double rank = 0; // BM25 relevance, larger is better
    std::string path;
};

struct LibrarySearchOptions {
    std::size_t limit = 20;
    bool hideObsoleted = false;
    std::string markOpen = "\xC2\xAB"; // « and »: they occur in no plain-text RFC of the ASCII era
    std::string markClose = "\xC2\xBB";
};

struct LibraryRelatedEntry {
    std::string document;
    std::string title;
    std::string date; // "August 2018", empty when unknown
    bool inLibrary = false;
};

struct LibraryRelated {
    std::string document;
    std::string title;
    bool inLibrary = false;
    std::vector<LibraryRelatedEntry> obsoletes, obsoletedBy, updates, updatedBy;
    std::vector<LibraryRelatedEntry> citesNormative, citesInformative;
    std::vector<LibraryRelatedEntry> citedBy; // most recent first
};

struct LibrarySkippedFile {
    std::string path;
    std::string reason;
};

struct LibraryProgress {
    std::size_t done = 0;  // files indexed (or skipped) so far in this update
    std::size_t total = 0; // files this update indexes
    std::string path;      // the file just done
};

struct LibraryUpdateResult {
    std::size_t indexed = 0;   // new or changed files indexed
    std::size_t unchanged = 0; // files whose size and time were as indexed
    std::size_t removed = 0;   // documents whose file went
    std::size_t skipped = 0;   // files that could not be read, each with its reason kept
    bool cancelled = false;
    bool written = false; // false: the index is read-only here and nothing was written
    // Non-empty: the update stopped for this reason (a full disk, a file that cannot be written);
    // what earlier batches wrote stays and is searched. The same text is added to Messages().
    std::string error;
};

class CLibraryIndex {
public:
    // Opens the database, creating it when it is missing and this copy may write. Never throws
    // for a damaged or foreign file (it is moved aside and started again) nor for a busy one.
    // SearchOnly: a reader beside this program's own writer, which opens the database read-only
    // without asking for the writer's lock (and so without a message about another copy); it finds
    // nothing while the database does not exist yet.
    enum class Access { Update, SearchOnly };
    explicit CLibraryIndex(std::string databasePath, Access access = Access::Update);
    ~CLibraryIndex();
    CLibraryIndex(const CLibraryIndex&) = delete;
    CLibraryIndex& operator=(const CLibraryIndex&) = delete;

    // False when another copy writes, when the schema is newer than this program's, or when the
    // database cannot be opened for writing: Update() then writes nothing.
    bool IsWritable() const { return m_bWritable; }
    // What the reader should be told about the database, at most one message per event: moved
    // aside and rebuilt, newer schema, another copy writing, cannot be opened.
    const std::vector<std::string>& Messages() const { return m_messages; }
    // True when read-only because another copy holds the writer's lock: a state to show, no fault.
    bool OtherCopyWrites() const { return m_bOtherCopyWrites; }

    using ProgressFn = std::function<void(const LibraryProgress&)>;
    // Brings the index up to date with the folders (the first folder holding a document wins, and
    // in a folder rfcN.txt before rfcN.txt.gz). Only new files and files whose size or time
    // changed are read. The first folder holding rfc-index.xml gives titles, dates, status and
    // relations. Progress is called on the caller's thread after each file; a set cancel flag
    // stops the update between files, keeping what was done. threads 0: as many as the cores. A
    // damage found on the way moves the file aside and builds it again; any other failure (a full
    // disk, a file that turned read-only) ends the update with its error and keeps what was done.
    LibraryUpdateResult Update(const std::vector<std::string>& folders, const ProgressFn& progress = {},
                               const std::atomic<bool>* cancel = nullptr, unsigned threads = 0);

    // Words match with stemming, "quoted words" as a phrase, a trailing * as a prefix; a query
    // that the full-text engine rejects is read as plain words. Best first.
    std::vector<LibrarySearchHit> Search(std::string_view query,
                                         const LibrarySearchOptions& options = {}) const;
    // What the RFC index and the citations say of a document ("RFC8446" or a draft's name).
    LibraryRelated Related(std::string_view document) const;
    std::vector<LibrarySkippedFile> Skipped() const;
    // Documents indexed with their text (skipped files not counted).
    std::size_t DocumentCount() const;

    // The schema this program writes, kept in the database's user_version.
    static constexpr int kSchemaVersion = 3;

private:
    void Open(Access access);
    void OpenForWriting();
    void OpenReadOnly();
    void CreateSchema();
    void MoveAside(const std::string& why);
    void Close();
    void UpdateOnce(const std::vector<std::string>& folders, const ProgressFn& progress,
                    const std::atomic<bool>* cancel, unsigned threads, LibraryUpdateResult& result);
    // After an open for writing failed for no damage: read-only if it can be read, with its message.
    void CannotWrite(const CSqliteError& e);
    static std::string Reason(const CSqliteError& e);
    // Says once that the file turned out damaged while read.
    void Unreadable(const CSqliteError& e) const;
    std::vector<LibrarySearchHit> RunSearch(const std::string& match,
                                            const LibrarySearchOptions& options) const;
    LibraryRelatedEntry Entry(const std::string& document) const;

    std::string m_szPath;
    // Before the connection, which the ranking function registered on it reads it through.
    std::unique_ptr<SectionLengths> m_pLengths;
    std::unique_ptr<CSqliteDb> m_pDb;
    int m_nLockFd = -1;
    bool m_bWritable = false;
    bool m_bOtherCopyWrites = false;
    // Read-only calls add the one message of a damage that they find; the next update rebuilds.
    mutable std::vector<std::string> m_messages;
    mutable bool m_bDamageFound = false;
    // Set by an update: what a search keeps in memory of the rows is read again.
    mutable bool m_bWrittenHere = false;
};

// The FTS5 query of a reader's words read as plain words: each word a quoted string (a trailing *
// kept as a prefix), so that no character of theirs is an operator. Empty when no word remains.
std::string PlainWordsQuery(std::string_view query);
