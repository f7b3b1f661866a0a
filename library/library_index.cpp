#include "library_index.h"

#include "gzip_disk_file.h"
#include "library_names.h"
#include "rfc_digest.h"
#include "rfc_index_xml.h"
#include "sqlite_db.h"
#include "sqlite_statement.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// "Scrv" in the database header: tells our file from any other SQLite file.
constexpr int32_t kApplicationId = 0x53637276;
// The RFC index is read whole; the real one is some 20 MB.
constexpr std::size_t kCatalogMaxBytes = 64u << 20;
// Texts shorter than this are kept as they are: compression would make them longer.
constexpr std::size_t kPackMinBytes = 96;
// Documents written per transaction: a cancel or a crash loses at most these.
constexpr std::size_t kBatch = 200;
// A part of the stored text is closed after the section that makes it this long.
constexpr std::size_t kPartBytes = 16384;

// The sections' bodies of a document are stored in deflated parts of some kPartBytes each (the
// search index is what the engine needs, the text only feeds snippets and the removal of a
// document's rows), each section a range of its part: compressed alone, a section of a few hundred
// words stays at half its size, in a part at two fifths; a part, not the whole document, is what a
// snippet unpacks.
// They are read back through the function body_text() that every connection registers; the
// full-text table reads its columns through the view section_text that calls it. The body is the
// first column because the engine marks every other column's words in each row's position lists,
// and the body holds nearly all of them. The engine's buffer of terms not yet written (its
// 'hashsize') is 32 MB: with its 1 MB the segments of a full index are many and small, and
// merging them is a good part of the build.
const char* const kSchema = R"sql(
CREATE TABLE documents(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    number INTEGER NOT NULL,
    path TEXT NOT NULL,
    size INTEGER NOT NULL,
    mtime INTEGER NOT NULL,
    title TEXT NOT NULL,
    month TEXT NOT NULL,
    year TEXT NOT NULL,
    date_key INTEGER NOT NULL,
    status TEXT NOT NULL,
    error TEXT);
CREATE TABLE section_rows(
    id INTEGER PRIMARY KEY,
    doc INTEGER NOT NULL,
    anchor TEXT NOT NULL,
    heading TEXT NOT NULL,
    part INTEGER NOT NULL,
    start INTEGER NOT NULL,
    length INTEGER NOT NULL);
CREATE INDEX section_rows_doc ON section_rows(doc);
CREATE TABLE text_parts(id INTEGER PRIMARY KEY, doc INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX text_parts_doc ON text_parts(doc);
CREATE VIEW section_text AS
    SELECT s.id AS id, s.doc AS doc, body_text(t.body, s.start, s.length) AS body, d.title AS title,
           s.heading AS heading
    FROM section_rows s JOIN documents d ON d.id = s.doc JOIN text_parts t ON t.id = s.part;
CREATE VIRTUAL TABLE sections USING fts5(body, title, heading,
    content='section_text', content_rowid='id', tokenize='porter unicode61');
INSERT INTO sections(sections, rank) VALUES('rank', 'bm25(1.0, 10.0, 10.0)');
INSERT INTO sections(sections, rank) VALUES('hashsize', 33554432);
CREATE TABLE citations(
    doc INTEGER NOT NULL,
    target TEXT NOT NULL,
    kind INTEGER NOT NULL,
    PRIMARY KEY(doc, target)) WITHOUT ROWID;
CREATE INDEX citations_target ON citations(target);
CREATE TABLE catalog(
    name TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    month TEXT NOT NULL,
    year TEXT NOT NULL,
    date_key INTEGER NOT NULL,
    status TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE relations(
    source TEXT NOT NULL,
    kind INTEGER NOT NULL,
    target TEXT NOT NULL,
    PRIMARY KEY(source, kind, target)) WITHOUT ROWID;
CREATE INDEX relations_target ON relations(target, kind);
CREATE TABLE header_relations(
    doc INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    target TEXT NOT NULL,
    PRIMARY KEY(doc, kind, target)) WITHOUT ROWID;
CREATE INDEX header_relations_target ON header_relations(target, kind);
CREATE VIEW all_relations AS
    SELECT source, kind, target FROM relations
    UNION SELECT d.name AS source, h.kind AS kind, h.target AS target
    FROM header_relations h JOIN documents d ON d.id = h.doc;
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
)sql";

enum Relation { kObsoletes = 0, kUpdates = 1 };

// A document's text as stored: a tag byte, 0 for the bytes as they are, 1 for a little-endian
// length and the zlib stream.
std::string PackBody(std::string_view body) {
    std::string out;
    if (body.size() < kPackMinBytes) {
        out.reserve(body.size() + 1);
        out += '\0';
        out += body;
        return out;
    }
    uLongf packed = compressBound(static_cast<uLong>(body.size()));
    out.resize(5 + packed);
    out[0] = 1;
    const auto n = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
        out[1 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    compress2(reinterpret_cast<Bytef*>(out.data() + 5), &packed, reinterpret_cast<const Bytef*>(body.data()),
              static_cast<uLong>(body.size()), 6);
    out.resize(5 + packed);
    return out;
}

// The last part of a text that a connection unpacked, by its stored bytes: the rows of one part
// are read one after the other (its snippets, the removal of a document's rows), each needing it.
struct UnpackedText {
    std::string packed;
    std::string text;
};

// Unpacks a stored text; false when it does not hold together.
bool Unpack(const unsigned char* p, std::size_t n, std::string& text) {
    if (n < 1)
        return false;
    if (p[0] == 0) {
        text.assign(reinterpret_cast<const char*>(p + 1), n - 1);
        return true;
    }
    uint32_t size = 0;
    if (p[0] == 1 && n >= 5)
        for (int i = 0; i < 4; ++i)
            size |= static_cast<uint32_t>(p[1 + i]) << (8 * i);
    // No text of a file the load reads is larger than its buffer.
    if (p[0] != 1 || n < 5 || size > 2 * RFC_BUFFER_SIZE)
        return false;
    text.resize(size);
    uLongf got = size;
    return uncompress(reinterpret_cast<Bytef*>(text.data()), &got, p + 5, static_cast<uLong>(n - 5)) ==
               Z_OK &&
           got == size;
}

// body_text(stored, start, length): the section's range of its document's text.
void BodyTextFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* last = static_cast<UnpackedText*>(sqlite3_user_data(ctx));
    const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(argv[0]));
    const auto n = static_cast<std::size_t>(sqlite3_value_bytes(argv[0]));
    const int64_t start = sqlite3_value_int64(argv[1]);
    const int64_t length = sqlite3_value_int64(argv[2]);
    if (p == nullptr || n < 1) {
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        return;
    }
    if (last->packed.size() != n || std::memcmp(last->packed.data(), p, n) != 0) {
        last->packed.clear();
        if (!Unpack(p, n, last->text)) {
            last->text.clear();
            sqlite3_result_error_code(ctx, SQLITE_CORRUPT);
            return;
        }
        last->packed.assign(reinterpret_cast<const char*>(p), n);
    }
    if (start < 0 || length < 0 ||
        static_cast<uint64_t>(start) + static_cast<uint64_t>(length) > last->text.size()) {
        sqlite3_result_error_code(ctx, SQLITE_CORRUPT);
        return;
    }
    sqlite3_result_text64(ctx, last->text.data() + start, static_cast<sqlite3_uint64>(length),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The column weights of the ranking (body, title, heading): title and heading above the body.
const char* const kRankWeights = "1.0, 10.0, 10.0";

} // namespace

// The length in tokens of every full-text row, read once from the engine's own table of row sizes
// (one varint per column), by rowid. The engine's bm25() looks each matching row's length up with
// a query of its own, which is most of a frequent word's search time; the same lengths from memory
// leave the ranking to the row's own position lists.
struct SectionLengths {
    // Rowids above this are not kept (a database from elsewhere could name any): such rows are
    // looked up as the engine does.
    static constexpr int64_t kMaxRowid = int64_t{1} << 26;

    std::vector<uint32_t> tokens; // 0: not known
    int64_t dataVersion = -1;     // the connection's data_version when read
    bool loaded = false;

    void Clear() {
        tokens.clear();
        loaded = false;
        dataVersion = -1;
    }
    // Reads them again when another connection or this one wrote since they were read.
    void Refresh(const CSqliteDb& db, bool writtenHere);
    uint32_t Of(int64_t rowid) const {
        return rowid >= 0 && rowid < static_cast<int64_t>(tokens.size())
                   ? tokens[static_cast<std::size_t>(rowid)]
                   : 0;
    }
};

namespace {

// What a ranking needs once per query: each phrase's inverse document frequency, the mean row
// length, the weights, and whether the lengths in memory agree with the engine's.
struct RankQuery {
    std::vector<double> idf;
    std::vector<double> weights;
    std::vector<double> frequency; // per phrase, of the row being ranked
    double meanLength = 1;
    bool lengthsAgree = false;
};

int CountRow(const Fts5ExtensionApi*, Fts5Context*, void* count) {
    ++*static_cast<int64_t*>(count);
    return SQLITE_OK;
}

// rc: the engine's code when it fails (a damaged index among them), so that the search reports it.
RankQuery* MakeRankQuery(const Fts5ExtensionApi* api, Fts5Context* fts, int argc, sqlite3_value** argv,
                         const SectionLengths* lengths, int& rc) {
    auto query = std::make_unique<RankQuery>();
    sqlite3_int64 rows = 0, tokens = 0;
    if ((rc = api->xRowCount(fts, &rows)) != SQLITE_OK ||
        (rc = api->xColumnTotalSize(fts, -1, &tokens)) != SQLITE_OK)
        return nullptr;
    rows = std::max<sqlite3_int64>(rows, 1);
    query->meanLength = tokens > 0 ? static_cast<double>(tokens) / static_cast<double>(rows) : 1.0;
    const int phrases = api->xPhraseCount(fts);
    for (int i = 0; i < phrases; ++i) {
        int64_t hits = 0;
        if ((rc = api->xQueryPhrase(fts, i, &hits, CountRow)) != SQLITE_OK)
            return nullptr;
        // BM25's inverse document frequency, kept just above zero for a phrase in most rows, as the
        // engine's bm25() keeps it, so that the ranks are the same as that function's.
        const double idf =
            std::log((static_cast<double>(rows - hits) + 0.5) / (static_cast<double>(hits) + 0.5));
        query->idf.push_back(idf <= 0.0 ? 1e-6 : idf);
    }
    query->frequency.assign(static_cast<std::size_t>(phrases), 0.0);
    for (int c = 0, n = api->xColumnCount(fts); c < n; ++c)
        query->weights.push_back(c < argc ? sqlite3_value_double(argv[c]) : 1.0);
    // The first row ranked tells whether the lengths in memory are the engine's.
    int size = 0;
    if (lengths != nullptr && api->xColumnSize(fts, -1, &size) == SQLITE_OK)
        query->lengthsAgree = size > 0 && lengths->Of(api->xRowid(fts)) == static_cast<uint32_t>(size);
    RankQuery* raw = query.release();
    if ((rc = api->xSetAuxdata(fts, raw, [](void* p) { delete static_cast<RankQuery*>(p); })) != SQLITE_OK)
        return nullptr; // the engine has deleted it
    return raw;
}

// BM25 as the engine's bm25() computes it (k1 1.2, b 0.75, the row's length over all columns),
// the row's length from SectionLengths where it is known.
void RankFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int argc,
                  sqlite3_value** argv) {
    const auto* lengths = static_cast<const SectionLengths*>(api->xUserData(fts));
    auto* query = static_cast<RankQuery*>(api->xGetAuxdata(fts, 0));
    int rc = SQLITE_OK;
    if (query == nullptr && (query = MakeRankQuery(api, fts, argc, argv, lengths, rc)) == nullptr) {
        sqlite3_result_error_code(ctx, rc != SQLITE_OK ? rc : SQLITE_NOMEM);
        return;
    }
    const int phrases = static_cast<int>(query->idf.size());
    for (int i = 0; i < phrases; ++i) {
        double f = 0;
        Fts5PhraseIter it;
        int column = 0, offset = 0;
        if ((rc = api->xPhraseFirst(fts, i, &it, &column, &offset)) != SQLITE_OK) {
            sqlite3_result_error_code(ctx, rc);
            return;
        }
        for (; column >= 0; api->xPhraseNext(fts, &it, &column, &offset))
            f += static_cast<std::size_t>(column) < query->weights.size()
                     ? query->weights[static_cast<std::size_t>(column)]
                     : 1.0;
        query->frequency[static_cast<std::size_t>(i)] = f;
    }
    uint32_t known = query->lengthsAgree ? lengths->Of(api->xRowid(fts)) : 0;
    if (known == 0) {
        int size = 0;
        rc = api->xColumnSize(fts, -1, &size);
        if (rc != SQLITE_OK) {
            sqlite3_result_error_code(ctx, rc);
            return;
        }
        known = static_cast<uint32_t>(std::max(size, 0));
    }
    constexpr double k1 = 1.2, b = 0.75;
    const double norm = k1 * (1 - b + b * static_cast<double>(known) / query->meanLength);
    double score = 0;
    for (int i = 0; i < phrases; ++i) {
        const double f = query->frequency[static_cast<std::size_t>(i)];
        score += query->idf[static_cast<std::size_t>(i)] * (f * (k1 + 1.0)) / (f + norm);
    }
    sqlite3_result_double(ctx, -score);
}

fts5_api* Fts5Api(const CSqliteDb& db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(st, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    return api;
}

void Prepare(CSqliteDb& db, SectionLengths& lengths) {
    // The connection owns the function's last text and deletes it when it closes.
    db.Check(sqlite3_create_function_v2(db.Handle(), "body_text", 3,
                                        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                        new UnpackedText, BodyTextFunction, nullptr, nullptr,
                                        [](void* p) { delete static_cast<UnpackedText*>(p); }),
             "function");
    lengths.Clear();
    fts5_api* api = Fts5Api(db);
    if (api == nullptr)
        throw CSqliteError(SQLITE_ERROR, "the full-text engine is missing");
    db.Check(api->xCreateFunction(api, "scrivolo_rank", &lengths, RankFunction, nullptr), "function");
    sqlite3_busy_timeout(db.Handle(), 5000);
}

int64_t QueryInt(const CSqliteDb& db, const char* sql) {
    CSqliteStatement st(db, sql);
    return st.Step() ? st.Int(0) : 0;
}

struct FileStamp {
    std::string path;
    int64_t size = 0;
    int64_t mtime = 0; // nanoseconds
};

std::optional<FileStamp> Stamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{path, static_cast<int64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

struct LibraryFiles {
    std::map<std::string, FileStamp> documents; // by document name
    std::optional<FileStamp> catalog;           // rfc-index.xml
};

// The files of the folders as the library finds them: the first folder that holds a document
// wins; inside a folder the plain file wins over the compressed one.
LibraryFiles ScanFolders(const std::vector<std::string>& folders) {
    LibraryFiles files;
    for (const std::string& folder : folders) {
        std::error_code ec;
        std::map<std::string, FileStamp> here;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string fileName = it->path().filename().string();
            if (fileName == "rfc-index.xml") {
                if (!files.catalog)
                    files.catalog = Stamp(it->path().string());
                continue;
            }
            const std::string name = DocumentNameOfFile(fileName);
            if (name.empty())
                continue;
            std::optional<FileStamp> stamp = Stamp(it->path().string());
            if (!stamp)
                continue;
            const auto [at, added] = here.emplace(name, *stamp);
            if (!added && EndsWith(at->second.path, ".gz") && !EndsWith(stamp->path, ".gz"))
                at->second = *stamp;
        }
        for (auto& [name, stamp] : here)
            files.documents.emplace(name, std::move(stamp));
    }
    return files;
}

std::string StampText(const std::optional<FileStamp>& stamp) {
    return stamp ? stamp->path + "\n" + std::to_string(stamp->size) + "\n" + std::to_string(stamp->mtime)
                 : std::string();
}

// Where a section's body is stored: its part of the document's text, and where in it.
struct SectionPlace {
    std::size_t part = 0;
    std::size_t start = 0;
};

// A document ready to be written: read and digested on a worker thread.
struct Indexed {
    std::string name;
    FileStamp stamp;
    std::string error; // non-empty: the file is skipped for this reason
    RfcDigest digest;
    std::vector<std::string> parts;   // the sections' bodies one after the other, as stored
    std::vector<SectionPlace> places; // per section
};

void ReadDocument(CRfcDocument& doc, Indexed& item) {
    try {
        if (EndsWith(item.stamp.path, ".gz")) {
            CGzipDiskFile file(item.stamp.path);
            doc.LoadRfc(&file);
        } else {
            CDiskFile file(item.stamp.path);
            doc.LoadRfc(&file);
        }
    } catch (const CFileException& e) {
        item.error = e.what();
        return;
    }
    if (!doc.IsLoaded()) {
        item.error = "the file is empty";
        return;
    }
    item.digest = DigestDocument(doc, fs::path(item.stamp.path).filename().string());
    std::string part;
    for (const DigestSection& section : item.digest.sections) {
        item.places.push_back(SectionPlace{item.parts.size(), part.size()});
        part += section.body;
        if (part.size() >= kPartBytes) {
            item.parts.push_back(PackBody(part));
            part.clear();
        }
    }
    if (!part.empty() || item.parts.empty())
        item.parts.push_back(PackBody(part));
}

// Workers read and digest documents; the caller's thread takes them in the order they are done.
class DigestPipeline {
public:
    DigestPipeline(std::vector<Indexed> work, unsigned threads) : m_work(std::move(work)) {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { Run(); });
    }
    ~DigestPipeline() {
        Stop();
        for (std::thread& t : m_threads)
            t.join();
    }
    // The next document done, or nothing once all are or the pipeline stopped.
    std::optional<Indexed> Next() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_done.empty() || m_nFinished == m_threads.size(); });
        if (m_done.empty())
            return std::nullopt;
        Indexed item = std::move(m_done.front());
        m_done.pop_front();
        m_room.notify_one();
        return item;
    }
    void Stop() {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
        m_room.notify_all();
    }

private:
    void Run() {
        auto doc = std::make_unique<CRfcDocument>();
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(m_mutex);
                m_room.wait(lock, [this] { return m_bStop || m_done.size() < 2 * m_threads.size() + 2; });
                if (m_bStop || m_nNext == m_work.size())
                    break;
                i = m_nNext++;
            }
            Indexed item = std::move(m_work[i]);
            ReadDocument(*doc, item);
            std::lock_guard lock(m_mutex);
            m_done.push_back(std::move(item));
            m_ready.notify_one();
        }
        std::lock_guard lock(m_mutex);
        ++m_nFinished;
        m_ready.notify_all();
    }

    std::vector<Indexed> m_work;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<Indexed> m_done;
    std::size_t m_nNext = 0;
    std::size_t m_nFinished = 0;
    bool m_bStop = false;
};

// Statements of one update, prepared once.
class Writer {
public:
    explicit Writer(CSqliteDb& db)
        : m_db(db),
          m_unindex(db, "INSERT INTO sections(sections, rowid, body, title, heading) "
                        "SELECT 'delete', id, body, title, heading FROM section_text WHERE doc = ?"),
          m_deleteSections(db, "DELETE FROM section_rows WHERE doc = ?"),
          m_deleteText(db, "DELETE FROM text_parts WHERE doc = ?"),
          m_deleteCitations(db, "DELETE FROM citations WHERE doc = ?"),
          m_deleteHeaderRelations(db, "DELETE FROM header_relations WHERE doc = ?"),
          m_deleteDocument(db, "DELETE FROM documents WHERE id = ?"),
          m_insertDocument(db, "INSERT INTO documents(name, number, path, size, mtime, title, month, year, "
                               "date_key, status, error) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_insertSection(db, "INSERT INTO section_rows(doc, anchor, heading, part, start, length) "
                              "VALUES(?, ?, ?, ?, ?, ?)"),
          m_insertText(db, "INSERT INTO text_parts(doc, body) VALUES(?, ?)"),
          m_indexSection(db, "INSERT INTO sections(rowid, body, title, heading) VALUES(?, ?, ?, ?)"),
          m_insertCitation(db, "INSERT OR IGNORE INTO citations(doc, target, kind) VALUES(?, ?, ?)"),
          m_insertHeaderRelation(db, "INSERT OR IGNORE INTO header_relations(doc, kind, target) "
                                     "VALUES(?, ?, ?)"),
          m_catalog(db, "SELECT title, month, year, status FROM catalog WHERE name = ?") {}

    // The full-text rows go first, while the view still gives the title they were made with.
    void Remove(int64_t id) {
        for (CSqliteStatement* st : {&m_unindex, &m_deleteSections, &m_deleteText, &m_deleteCitations,
                                     &m_deleteHeaderRelations, &m_deleteDocument}) {
            st->Bind(1, id).Run();
            st->Reset();
        }
    }

    void Add(const Indexed& item) {
        const RfcDigest& d = item.digest;
        std::string title = d.title, month = d.month, year = d.year, status = d.status;
        m_catalog.Bind(1, item.name);
        if (m_catalog.Step()) {
            title = m_catalog.Text(0);
            month = m_catalog.Text(1);
            year = m_catalog.Text(2);
            status = m_catalog.Text(3);
        }
        m_catalog.Reset();
        if (title.empty())
            title = item.name;
        auto& ins = m_insertDocument;
        ins.Bind(1, item.name)
            .Bind(2, static_cast<int64_t>(DocumentNumber(item.name)))
            .Bind(3, item.stamp.path);
        ins.Bind(4, item.stamp.size).Bind(5, item.stamp.mtime).Bind(6, title).Bind(7, month).Bind(8, year);
        ins.Bind(9, static_cast<int64_t>(DateKey(month, year))).Bind(10, status);
        if (item.error.empty())
            ins.BindNull(11);
        else
            ins.Bind(11, item.error);
        ins.Run();
        ins.Reset();
        const int64_t doc = sqlite3_last_insert_rowid(m_db.Handle());
        std::vector<int64_t> parts;
        for (const std::string& part : item.parts) {
            m_insertText.Bind(1, doc).BindBlob(2, part).Run();
            m_insertText.Reset();
            parts.push_back(sqlite3_last_insert_rowid(m_db.Handle()));
        }
        for (std::size_t i = 0; i < d.sections.size(); ++i) {
            const DigestSection& s = d.sections[i];
            const SectionPlace& place = item.places[i];
            m_insertSection.Bind(1, doc).Bind(2, s.anchor).Bind(3, s.heading).Bind(4, parts[place.part]);
            m_insertSection.Bind(5, static_cast<int64_t>(place.start))
                .Bind(6, static_cast<int64_t>(s.body.size()))
                .Run();
            m_insertSection.Reset();
            const int64_t row = sqlite3_last_insert_rowid(m_db.Handle());
            m_indexSection.Bind(1, row).Bind(2, s.body).Bind(3, title).Bind(4, s.heading).Run();
            m_indexSection.Reset();
        }
        for (const DigestCitation& c : d.cites) {
            m_insertCitation.Bind(1, doc).Bind(2, c.target).Bind(3, static_cast<int64_t>(c.kind)).Run();
            m_insertCitation.Reset();
        }
        // Kept apart from the RFC index's relations, which are replaced whenever that file changes.
        auto relate = [&](Relation kind, const std::vector<std::string>& targets) {
            for (const std::string& target : targets) {
                if (target == item.name)
                    continue;
                m_insertHeaderRelation.Bind(1, doc).Bind(2, static_cast<int64_t>(kind)).Bind(3, target).Run();
                m_insertHeaderRelation.Reset();
            }
        };
        relate(kObsoletes, d.obsoletes);
        relate(kUpdates, d.updates);
    }

private:
    CSqliteDb& m_db;
    CSqliteStatement m_unindex, m_deleteSections, m_deleteText, m_deleteCitations, m_deleteHeaderRelations,
        m_deleteDocument, m_insertDocument, m_insertSection, m_insertText, m_indexSection, m_insertCitation,
        m_insertHeaderRelation, m_catalog;
};

// Replaces the catalog and the relations with those of the RFC index file.
void LoadCatalog(CSqliteDb& db, const std::optional<FileStamp>& file) {
    std::vector<RfcIndexXmlEntry> entries;
    if (file) {
        std::ifstream in(file->path, std::ios::binary);
        std::string xml(std::min<std::size_t>(static_cast<std::size_t>(file->size), kCatalogMaxBytes), '\0');
        in.read(xml.data(), static_cast<std::streamsize>(xml.size()));
        xml.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        entries = ParseRfcIndexXml(xml);
    }
    db.Exec("DELETE FROM catalog; DELETE FROM relations;");
    CSqliteStatement entry(db, "INSERT OR REPLACE INTO catalog(name, title, month, year, date_key, status) "
                               "VALUES(?, ?, ?, ?, ?, ?)");
    CSqliteStatement relation(db, "INSERT OR IGNORE INTO relations(source, kind, target) VALUES(?, ?, ?)");
    auto relate = [&](const std::string& source, Relation kind, const std::string& target) {
        relation.Bind(1, source).Bind(2, static_cast<int64_t>(kind)).Bind(3, target).Run();
        relation.Reset();
    };
    for (const RfcIndexXmlEntry& e : entries) {
        entry.Bind(1, e.document).Bind(2, e.title).Bind(3, e.month).Bind(4, e.year);
        entry.Bind(5, static_cast<int64_t>(DateKey(e.month, e.year))).Bind(6, e.status).Run();
        entry.Reset();
        // Each relation is stated on both of its ends; either one is enough.
        for (const std::string& t : e.obsoletes)
            relate(e.document, kObsoletes, t);
        for (const std::string& t : e.obsoletedBy)
            relate(t, kObsoletes, e.document);
        for (const std::string& t : e.updates)
            relate(e.document, kUpdates, t);
        for (const std::string& t : e.updatedBy)
            relate(t, kUpdates, e.document);
    }
}

class Transaction {
public:
    explicit Transaction(CSqliteDb& db) : m_db(db) { m_db.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!m_bDone)
            sqlite3_exec(m_db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        m_db.Exec("COMMIT");
        m_bDone = true;
    }

private:
    CSqliteDb& m_db;
    bool m_bDone = false;
};

struct Existing {
    int64_t id = 0;
    std::string path;
    int64_t size = 0;
    int64_t mtime = 0;
    std::string title;
    bool failed = false;
};

} // namespace

std::string PlainWordsQuery(std::string_view query) {
    std::string out;
    std::size_t i = 0;
    while (i < query.size()) {
        // Quotes separate words as spaces do: one left open must not join its neighbours.
        auto separates = [](char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '"'; };
        while (i < query.size() && separates(query[i]))
            ++i;
        std::string word;
        while (i < query.size() && !separates(query[i]))
            word += query[i++];
        bool prefix = false;
        while (!word.empty() && word.back() == '*') {
            word.pop_back();
            prefix = true;
        }
        // A word of punctuation alone would be a phrase of no tokens.
        const bool hasText = std::any_of(word.begin(), word.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
        });
        if (!hasText)
            continue;
        if (!out.empty())
            out += ' ';
        out += '"' + word + '"';
        if (prefix)
            out += '*';
    }
    return out;
}

void SectionLengths::Refresh(const CSqliteDb& db, bool writtenHere) {
    const int64_t version = QueryInt(db, "PRAGMA data_version");
    if (loaded && !writtenHere && version == dataVersion)
        return;
    Clear();
    dataVersion = version;
    loaded = true;
    try {
        CSqliteStatement st(db, "SELECT id, sz FROM sections_docsize");
        while (st.Step()) {
            const int64_t id = st.Int(0);
            const std::string sizes = st.Text(1);
            if (id < 0 || id >= kMaxRowid)
                continue;
            uint64_t total = 0, value = 0;
            for (const char c : sizes) {
                const auto byte = static_cast<unsigned char>(c);
                value = (value << 7) | (byte & 0x7F);
                if ((byte & 0x80) == 0) {
                    total += value;
                    value = 0;
                }
            }
            if (total == 0 || total > UINT32_MAX)
                continue;
            if (static_cast<std::size_t>(id) >= tokens.size())
                tokens.resize(static_cast<std::size_t>(id) + 1 + tokens.size() / 4, 0);
            tokens[static_cast<std::size_t>(id)] = static_cast<uint32_t>(total);
        }
    } catch (const CSqliteError&) {
        // Without them each row's length is looked up as the engine does; a damage shows in the search.
        tokens.clear();
    }
}

CLibraryIndex::CLibraryIndex(std::string databasePath, Access access)
    : m_szPath(std::move(databasePath)), m_pLengths(std::make_unique<SectionLengths>()) {
    Open(access);
}

CLibraryIndex::~CLibraryIndex() {
    Close();
    if (m_nLockFd >= 0)
        ::close(m_nLockFd);
}

void CLibraryIndex::Close() {
    m_pDb.reset();
    m_bWritable = false;
}

void CLibraryIndex::Open(Access access) {
    if (access == Access::SearchOnly) {
        OpenReadOnly();
        return;
    }
    std::error_code ec;
    const fs::path folder = fs::path(m_szPath).parent_path();
    if (!folder.empty())
        fs::create_directories(folder, ec);
    // A folder or a device where the database should be is nobody's index: left as it is.
    struct stat st {};
    if (::stat(m_szPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        m_messages.push_back("The library index '" + m_szPath + "' is not a file; search is off.");
        return;
    }
    m_nLockFd = ::open((m_szPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (m_nLockFd >= 0 && (::fstat(m_nLockFd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(m_nLockFd);
        m_nLockFd = -1;
        errno = EINVAL;
    }
    if (m_nLockFd >= 0 && ::flock(m_nLockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_nLockFd);
        m_nLockFd = -1;
        m_bOtherCopyWrites = true;
        m_messages.push_back("Another copy of Scrivolo is updating the library index; this one searches it "
                             "read-only.");
        OpenReadOnly();
        return;
    }
    if (m_nLockFd < 0) {
        m_messages.push_back("The library index cannot be written (" + std::string(std::strerror(errno)) +
                             "); it is searched read-only.");
        OpenReadOnly();
        return;
    }
    try {
        OpenForWriting();
        return;
    } catch (const CSqliteError& e) {
        Close();
        if (!e.IsDamage()) {
            CannotWrite(e);
            return;
        }
    }
    try {
        MoveAside("was damaged");
        OpenForWriting();
    } catch (const CSqliteError& again) {
        Close();
        CannotWrite(again);
    }
}

void CLibraryIndex::CannotWrite(const CSqliteError& e) {
    // Busy (another program holds it), write-protected, a log that cannot be made beside it: what
    // can still be read is searched.
    const std::size_t before = m_messages.size();
    // A lock that keeps writers out keeps readers out as well: a second wait would only double it.
    if (e.Code() != SQLITE_BUSY && e.Code() != SQLITE_LOCKED)
        OpenReadOnly();
    m_messages.resize(before);
    if (m_pDb)
        m_messages.push_back("The library index cannot be written (" + Reason(e) +
                             "); it is searched read-only.");
    else
        m_messages.push_back("The library index cannot be opened (" + Reason(e) + "); search is off.");
}

std::string CLibraryIndex::Reason(const CSqliteError& e) {
    switch (e.Code()) {
    case SQLITE_FULL:
        return "No space left on device";
    case SQLITE_READONLY:
        return "the file or its folder is read-only";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "another program is using it";
    default:
        return e.what();
    }
}

void CLibraryIndex::OpenForWriting() {
    m_pDb = std::make_unique<CSqliteDb>(m_szPath, CSqliteDb::Mode::ReadWrite);
    Prepare(*m_pDb, *m_pLengths);
    // Reading the header and the schema is what fails on a file that is no database.
    const int64_t application = QueryInt(*m_pDb, "PRAGMA application_id");
    const int64_t version = QueryInt(*m_pDb, "PRAGMA user_version");
    const int64_t objects = QueryInt(*m_pDb, "SELECT count(*) FROM sqlite_master");
    if (application == 0 && version == 0 && objects == 0) {
        if (m_pDb->IsReadOnly())
            throw CSqliteError(SQLITE_READONLY, "read-only");
        CreateSchema();
    } else if (application != kApplicationId) {
        MoveAside("was not Scrivolo's");
        OpenForWriting();
        return;
    } else if (version > kSchemaVersion) {
        Close();
        m_messages.push_back("The library index was made by a newer version of Scrivolo; it is searched "
                             "read-only and not updated.");
        OpenReadOnly();
        return;
    } else if (version < kSchemaVersion) {
        MoveAside("was made by an older version of Scrivolo");
        OpenForWriting();
        return;
    } else {
        QueryInt(*m_pDb, "SELECT count(*) FROM documents");
    }
    // A write-protected file opens without a word; it is found out here, before any write.
    if (m_pDb->IsReadOnly())
        throw CSqliteError(SQLITE_READONLY, "read-only");
    // A checkpoint waits for the disk twice; at SQLite's 4 MB of log a full index made one after
    // every batch. At 64 MB it waits less (some 5-10% of a full index's time on a busy disk); the
    // log is cut back to 4 MB once it is checkpointed.
    m_pDb->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=16384; "
                "PRAGMA journal_size_limit=4194304;");
    m_bWritable = true;
}

void CLibraryIndex::OpenReadOnly() {
    m_bWritable = false;
    m_pDb.reset();
    std::string why;
    if (!fs::exists(m_szPath))
        return;
    // Without the folder's write permission the log and shared memory cannot be made beside the
    // file; nobody writes it then, and it is read as a file that does not change.
    for (const CSqliteDb::Mode mode : {CSqliteDb::Mode::ReadOnly, CSqliteDb::Mode::Immutable}) {
        try {
            m_pDb = std::make_unique<CSqliteDb>(m_szPath, mode);
            Prepare(*m_pDb, *m_pLengths);
            QueryInt(*m_pDb, "SELECT count(*) FROM sqlite_master");
            return;
        } catch (const CSqliteError& e) {
            m_pDb.reset();
            if (why.empty())
                why = Reason(e);
        }
    }
    m_messages.push_back("The library index cannot be opened (" + why + "); search is off.");
}

void CLibraryIndex::CreateSchema() {
    Transaction t(*m_pDb);
    m_pDb->Exec(kSchema);
    m_pDb->Exec("PRAGMA application_id = " + std::to_string(kApplicationId) +
                "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";");
    t.Commit();
}

void CLibraryIndex::MoveAside(const std::string& why) {
    Close();
    const std::string aside = m_szPath + ".damaged";
    std::error_code ec;
    fs::rename(m_szPath, aside, ec);
    // Opened again in its place, the same file would be found wanting again, without end.
    if (ec && fs::exists(m_szPath))
        throw CSqliteError(SQLITE_CANTOPEN, "it " + why + " and cannot be moved aside: " + ec.message());
    // The log and the shared memory belong to the file they came with.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::remove(aside + suffix, ec);
        fs::rename(m_szPath + suffix, aside + suffix, ec);
    }
    m_messages.push_back("The library index " + why + "; it was moved aside to '" + aside +
                         "' and is built again.");
}

LibraryUpdateResult CLibraryIndex::Update(const std::vector<std::string>& folders, const ProgressFn& progress,
                                          const std::atomic<bool>* cancel, unsigned threads) {
    LibraryUpdateResult result;
    if (!m_bWritable || !m_pDb)
        return result;
    try {
        // A damage that a search found is not always on the pages that an update reads.
        if (!m_bDamageFound) {
            try {
                UpdateOnce(folders, progress, cancel, threads, result);
                return result;
            } catch (const CSqliteError& e) {
                if (!e.IsDamage())
                    throw;
            }
        }
        m_bDamageFound = false;
        MoveAside("was damaged");
        OpenForWriting();
        result = {};
        if (m_bWritable)
            UpdateOnce(folders, progress, cancel, threads, result);
    } catch (const CSqliteError& e) {
        // The batch that failed is rolled back; those before it stay, and so does the reader.
        result.error = "The library index cannot be updated (" + Reason(e) + "); what it held is kept.";
        m_messages.push_back(result.error);
    }
    return result;
}

void CLibraryIndex::UpdateOnce(const std::vector<std::string>& folders, const ProgressFn& progress,
                               const std::atomic<bool>* cancel, unsigned threads,
                               LibraryUpdateResult& result) {
    CSqliteDb& db = *m_pDb;
    result.written = true;
    m_bWrittenHere = true;
    const LibraryFiles files = ScanFolders(folders);

    bool catalogChanged = false;
    {
        CSqliteStatement read(db, "SELECT value FROM meta WHERE key = 'catalog'");
        const std::string before = read.Step() ? read.Text(0) : std::string();
        const std::string now = StampText(files.catalog);
        if (before != now) {
            Transaction t(db);
            LoadCatalog(db, files.catalog);
            CSqliteStatement write(db, "INSERT OR REPLACE INTO meta(key, value) VALUES('catalog', ?)");
            write.Bind(1, now).Run();
            t.Commit();
            catalogChanged = true;
        }
    }

    std::map<std::string, Existing> existing;
    {
        CSqliteStatement st(db, "SELECT d.id, d.name, d.path, d.size, d.mtime, d.title, d.error IS NOT NULL, "
                                "c.title FROM documents d LEFT JOIN catalog c ON c.name = d.name");
        while (st.Step()) {
            Existing e{st.Int(0), st.Text(2), st.Int(3), st.Int(4), st.Text(5), st.Int(6) != 0};
            // A title that the RFC index now gives otherwise is in every full-text row: read again.
            if (catalogChanged && !e.failed && !st.IsNull(7) && st.Text(7) != e.title)
                e.mtime = -1;
            existing.emplace(st.Text(1), std::move(e));
        }
    }

    std::vector<Indexed> work;
    for (const auto& [name, stamp] : files.documents) {
        const auto it = existing.find(name);
        if (it != existing.end() && it->second.path == stamp.path && it->second.size == stamp.size &&
            it->second.mtime == stamp.mtime) {
            ++(it->second.failed ? result.skipped : result.unchanged);
            continue;
        }
        Indexed item;
        item.name = name;
        item.stamp = stamp;
        work.push_back(std::move(item));
    }

    Writer writer(db);
    {
        Transaction t(db);
        for (const auto& [name, e] : existing)
            if (files.documents.count(name) == 0) {
                writer.Remove(e.id);
                ++result.removed;
            }
        t.Commit();
    }

    const std::size_t total = work.size();
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(total, 1)));
    DigestPipeline pipeline(std::move(work), threads);
    std::optional<Transaction> batch;
    std::size_t inBatch = 0;
    std::size_t done = 0;
    while (true) {
        if (cancel != nullptr && cancel->load()) {
            pipeline.Stop();
            result.cancelled = done < total;
            break;
        }
        std::optional<Indexed> item = pipeline.Next();
        if (!item)
            break;
        if (!batch)
            batch.emplace(db);
        if (const auto it = existing.find(item->name); it != existing.end())
            writer.Remove(it->second.id);
        writer.Add(*item);
        ++(item->error.empty() ? result.indexed : result.skipped);
        if (++inBatch == kBatch) {
            batch->Commit();
            batch.reset();
            inBatch = 0;
        }
        ++done;
        if (progress)
            progress(LibraryProgress{done, total, item->stamp.path});
    }
    if (batch)
        batch->Commit();
}

std::vector<LibrarySearchHit> CLibraryIndex::Search(std::string_view query,
                                                    const LibrarySearchOptions& options) const {
    if (!m_pDb || options.limit == 0)
        return {};
    const std::string plain = PlainWordsQuery(query);
    if (plain.empty())
        return {};
    try {
        return RunSearch(std::string(query), options);
    } catch (const CSqliteError&) {
        // The engine's syntax was not met: the words alone are searched.
    }
    try {
        return RunSearch(plain, options);
    } catch (const CSqliteError& e) {
        Unreadable(e);
        return {};
    }
}

std::vector<LibrarySearchHit> CLibraryIndex::RunSearch(const std::string& match,
                                                       const LibrarySearchOptions& options) const {
    const CSqliteDb& db = *m_pDb;
    m_pLengths->Refresh(db, m_bWrittenHere);
    m_bWrittenHere = false;
    // Ranked by SQLite's own ORDER BY ... LIMIT, which keeps the best rows only; the engine's ORDER
    // BY rank sorts every matching row first, most of a frequent word's time.
    static const std::string rankedSql = std::string("SELECT rowid, scrivolo_rank(sections, ") +
                                         kRankWeights +
                                         ") AS r FROM sections WHERE sections MATCH ? ORDER BY r, rowid "
                                         "LIMIT ? OFFSET ?";
    CSqliteStatement ranked(db, rankedSql.c_str());
    CSqliteStatement snippet(db, "SELECT snippet(sections, -1, ?, ?, '\xE2\x80\xA6', 16) FROM sections "
                                 "WHERE sections MATCH ? AND rowid = ?");
    CSqliteStatement section(db, "SELECT s.anchor, s.heading, d.name, COALESCE(c.title, d.title), "
                                 "COALESCE(c.status, d.status), d.path FROM section_rows s "
                                 "JOIN documents d ON d.id = s.doc LEFT JOIN catalog c ON c.name = d.name "
                                 "WHERE s.id = ?");
    CSqliteStatement obsoletedBy(db, "SELECT source FROM all_relations WHERE target = ? AND kind = 0 "
                                     "ORDER BY length(source), source");
    std::vector<LibrarySearchHit> hits;
    // Hidden documents are passed over page by page, so that the limit counts what is shown.
    const auto page = static_cast<int64_t>(options.hideObsoleted ? options.limit * 4 : options.limit);
    for (int64_t offset = 0;; offset += page) {
        ranked.Bind(1, match).Bind(2, page).Bind(3, offset);
        std::vector<std::pair<int64_t, double>> rows;
        while (ranked.Step())
            rows.emplace_back(ranked.Int(0), ranked.Real(1));
        ranked.Reset();
        for (const auto& [row, rank] : rows) {
            LibrarySearchHit hit;
            section.Bind(1, row);
            if (!section.Step()) {
                section.Reset();
                continue;
            }
            hit.anchor = section.Text(0);
            hit.heading = section.Text(1);
            hit.document = section.Text(2);
            hit.title = section.Text(3);
            hit.status = section.Text(4);
            hit.path = section.Text(5);
            section.Reset();
            obsoletedBy.Bind(1, hit.document);
            while (obsoletedBy.Step())
                hit.obsoletedBy.push_back(obsoletedBy.Text(0));
            obsoletedBy.Reset();
            if (options.hideObsoleted && !hit.obsoletedBy.empty())
                continue;
            snippet.Bind(1, options.markOpen).Bind(2, options.markClose).Bind(3, match).Bind(4, row);
            if (snippet.Step())
                hit.snippet = snippet.Text(0);
            snippet.Reset();
            hit.rank = -rank;
            hits.push_back(std::move(hit));
            if (hits.size() == options.limit)
                return hits;
        }
        if (static_cast<int64_t>(rows.size()) < page)
            return hits;
    }
}

LibraryRelatedEntry CLibraryIndex::Entry(const std::string& document) const {
    LibraryRelatedEntry e;
    e.document = document;
    CSqliteStatement st(*m_pDb, "SELECT COALESCE(c.title, d.title), COALESCE(c.month, d.month), "
                                "COALESCE(c.year, d.year), d.error IS NULL AND d.id IS NOT NULL "
                                "FROM (SELECT ? AS name) n LEFT JOIN catalog c ON c.name = n.name "
                                "LEFT JOIN documents d ON d.name = n.name");
    st.Bind(1, document);
    if (st.Step()) {
        e.title = st.Text(0);
        const std::string month = st.Text(1), year = st.Text(2);
        e.date = month.empty() ? year : year.empty() ? month : month + " " + year;
        e.inLibrary = st.Int(3) != 0;
    }
    return e;
}

LibraryRelated CLibraryIndex::Related(std::string_view document) const {
    LibraryRelated related;
    std::string name = NormaliseDocumentName(document);
    if (name.empty())
        name = std::string(document);
    related.document = name;
    if (!m_pDb)
        return related;
    try {
        const LibraryRelatedEntry self = Entry(name);
        related.title = self.title;
        related.inLibrary = self.inLibrary;
        auto list = [&](const char* sql, std::vector<LibraryRelatedEntry>& out) {
            CSqliteStatement st(*m_pDb, sql);
            st.Bind(1, name);
            std::vector<std::string> names;
            while (st.Step())
                names.push_back(st.Text(0));
            for (const std::string& n : names)
                out.push_back(Entry(n));
        };
        list("SELECT target FROM all_relations WHERE source = ? AND kind = 0 ORDER BY length(target), target",
             related.obsoletes);
        list("SELECT source FROM all_relations WHERE target = ? AND kind = 0 ORDER BY length(source), source",
             related.obsoletedBy);
        list("SELECT target FROM all_relations WHERE source = ? AND kind = 1 ORDER BY length(target), target",
             related.updates);
        list("SELECT source FROM all_relations WHERE target = ? AND kind = 1 ORDER BY length(source), source",
             related.updatedBy);
        list("SELECT c.target FROM citations c JOIN documents d ON d.id = c.doc WHERE d.name = ? AND c.kind "
             "= 0 "
             "ORDER BY length(c.target), c.target",
             related.citesNormative);
        list("SELECT c.target FROM citations c JOIN documents d ON d.id = c.doc WHERE d.name = ? AND c.kind "
             "= 1 "
             "ORDER BY length(c.target), c.target",
             related.citesInformative);
        list("SELECT d.name FROM citations c JOIN documents d ON d.id = c.doc LEFT JOIN catalog k "
             "ON k.name = d.name WHERE c.target = ? ORDER BY COALESCE(k.date_key, d.date_key) DESC, "
             "d.number DESC, d.name",
             related.citedBy);
    } catch (const CSqliteError& e) {
        // A database this program cannot read tells nothing but its one message.
        Unreadable(e);
    }
    return related;
}

std::vector<LibrarySkippedFile> CLibraryIndex::Skipped() const {
    std::vector<LibrarySkippedFile> skipped;
    if (!m_pDb)
        return skipped;
    try {
        CSqliteStatement st(*m_pDb,
                            "SELECT path, error FROM documents WHERE error IS NOT NULL ORDER BY path");
        while (st.Step())
            skipped.push_back(LibrarySkippedFile{st.Text(0), st.Text(1)});
    } catch (const CSqliteError& e) {
        Unreadable(e);
    }
    return skipped;
}

std::size_t CLibraryIndex::DocumentCount() const {
    if (!m_pDb)
        return 0;
    try {
        return static_cast<std::size_t>(
            QueryInt(*m_pDb, "SELECT count(*) FROM documents WHERE error IS NULL"));
    } catch (const CSqliteError& e) {
        Unreadable(e);
        return 0;
    }
}

void CLibraryIndex::Unreadable(const CSqliteError& e) const {
    if (m_bDamageFound || !e.IsDamage())
        return;
    m_bDamageFound = true;
    m_messages.push_back(m_bWritable ? "The library index is damaged; it is built again at the next update."
                                     : "The library index is damaged; search finds nothing until it is built "
                                       "again.");
}
