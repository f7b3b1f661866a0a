/*
 * Wraps one prepared statement through its cycle: bind, Step until it returns false, read columns
 * while it returns true, and Reset before binding again. SQLite's failures are thrown as
 * CSqliteError. The statement keeps a reference to its connection, which must outlive it.
 */
#include "sqlite_statement.h"

CSqliteStatement::CSqliteStatement(const CSqliteDb& db, const char* sql) : m_db(db) {
    // When this throws, the destructor does not run, but a failed prepare leaves the handle null,
    // so nothing leaks.
    m_db.Check(sqlite3_prepare_v2(db.Handle(), sql, -1, &m_pStmt, nullptr), "prepare");
}

CSqliteStatement::~CSqliteStatement() {
    sqlite3_finalize(m_pStmt);
}

CSqliteStatement& CSqliteStatement::Bind(int pos, int64_t value) {
    m_db.Check(sqlite3_bind_int64(m_pStmt, pos, value), "bind");
    return *this;
}

CSqliteStatement& CSqliteStatement::Bind(int pos, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlast the call.
    m_db.Check(sqlite3_bind_text64(m_pStmt, pos, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
               "bind");
    return *this;
}

CSqliteStatement& CSqliteStatement::BindBlob(int pos, std::string_view bytes) {
    m_db.Check(sqlite3_bind_blob64(m_pStmt, pos, bytes.data(), bytes.size(), SQLITE_TRANSIENT), "bind");
    return *this;
}

CSqliteStatement& CSqliteStatement::BindNull(int pos) {
    m_db.Check(sqlite3_bind_null(m_pStmt, pos), "bind");
    return *this;
}

bool CSqliteStatement::Step() {
    const int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The statement's own code: after a failed step the connection's may already be reset.
    const std::string message = sqlite3_errmsg(m_db.Handle());
    // Comes after the message is copied, as another call may replace it.
    sqlite3_reset(m_pStmt);
    throw CSqliteError(rc & 0xFF, message);
}

void CSqliteStatement::Reset() {
    sqlite3_reset(m_pStmt);
    // A reset alone keeps the old values; cleared, a parameter not bound again is NULL.
    sqlite3_clear_bindings(m_pStmt);
}

int64_t CSqliteStatement::Int(int col) const {
    return sqlite3_column_int64(m_pStmt, col);
}

double CSqliteStatement::Real(int col) const {
    return sqlite3_column_double(m_pStmt, col);
}

std::string CSqliteStatement::Text(int col) const {
    // Text is fetched before its length, because the fetch may convert the value and change its
    // byte count.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_pStmt, col));
    return p != nullptr ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_pStmt, col)))
                        : std::string();
}

bool CSqliteStatement::IsNull(int col) const {
    // Ask before reading the column by another type, since a conversion leaves the reported type
    // undefined.
    return sqlite3_column_type(m_pStmt, col) == SQLITE_NULL;
}
