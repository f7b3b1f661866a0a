// A connection to an SQLite database as the library index opens it: read-write, read-only, or
// immutable by a file: URI, hardened against a file that someone else made.
#include "sqlite_db.h"

namespace {

// The path as a file: URI, every byte that a URI gives a meaning to escaped.
std::string FileUri(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == '%' || c == '?' || c == '#' || c == '&' || c == '=') {
            uri += '%';
            uri += kHex[b >> 4];
            uri += kHex[b & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

} // namespace

CSqliteDb::CSqliteDb(const std::string& path, Mode mode) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = path;
    if (mode == Mode::ReadOnly) {
        flags = SQLITE_OPEN_READONLY;
    } else if (mode == Mode::Immutable) {
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = FileUri(path);
    }
    const int rc = sqlite3_open_v2(name.c_str(), &m_pDb, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = m_pDb != nullptr ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
        throw CSqliteError(rc & 0xFF, "cannot open '" + path + "': " + message);
    }
    sqlite3_extended_result_codes(m_pDb, 0);
    // A hostile file's triggers and views may call no function that is not marked harmless, nor
    // write the file's structure directly; damaged cells are found when read, not after.
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_exec(m_pDb, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
}

CSqliteDb::~CSqliteDb() {
    sqlite3_close_v2(m_pDb);
}

void CSqliteDb::Exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(m_pDb, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw CSqliteError(rc & 0xFF, message);
    }
}

void CSqliteDb::Check(int rc, const char* what) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    throw CSqliteError(rc & 0xFF, std::string(what) + ": " + sqlite3_errmsg(m_pDb));
}
