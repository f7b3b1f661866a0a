// A connection to an SQLite database that closes itself, and errors that carry SQLite's own code,
// so that the library index can tell a damaged file from a busy one. The C API is used as it is;
// this layer only owns handles and turns failures into exceptions.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

// A failed SQLite call: code is the primary result code (SQLITE_CORRUPT, SQLITE_NOTADB, ...).
class CSqliteError : public std::runtime_error {
public:
    CSqliteError(int code, const std::string& message) : std::runtime_error(message), m_nCode(code) {}
    int Code() const { return m_nCode; }
    // The file is not a database, or its pages do not hold together.
    bool IsDamage() const { return m_nCode == SQLITE_CORRUPT || m_nCode == SQLITE_NOTADB; }

private:
    int m_nCode;
};

class CSqliteDb {
public:
    // Immutable: read-only, and no other writer is expected, so no lock, log or shared memory
    // beside the file is needed (a database in a folder that this user may not write).
    enum class Mode { ReadWrite, ReadOnly, Immutable };

    // Opens (ReadWrite: creates when missing) the database; throws CSqliteError. The file may
    // come from anywhere, so its schema is trusted with nothing beyond reading its own tables.
    CSqliteDb(const std::string& path, Mode mode);
    ~CSqliteDb();
    CSqliteDb(const CSqliteDb&) = delete;
    CSqliteDb& operator=(const CSqliteDb&) = delete;

    sqlite3* Handle() const { return m_pDb; }
    // True when the connection cannot write, for instance because the file is write-protected.
    bool IsReadOnly() const { return sqlite3_db_readonly(m_pDb, "main") == 1; }
    // Runs statements that return no rows; throws CSqliteError.
    void Exec(const std::string& sql);
    // Throws a CSqliteError for rc when it is not a success, with the connection's message.
    void Check(int rc, const char* what) const;

private:
    sqlite3* m_pDb = nullptr;
};
