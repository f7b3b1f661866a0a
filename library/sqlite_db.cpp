#include "sqlite_db.h"

CSqliteDb::CSqliteDb(const std::string& path, Mode mode) {
    const int flags =
        mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path.c_str(), &m_pDb, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = m_pDb != nullptr ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(rc);
        sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
        throw CSqliteError(rc & 0xFF, "cannot open '" + path + "': " + message);
    }
    sqlite3_extended_result_codes(m_pDb, 0);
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
