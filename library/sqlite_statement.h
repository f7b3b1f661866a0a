// A prepared SQLite statement that finalizes itself; binding and reading by position. Step()
// throws on failure, so a caller loops on its bool.
#pragma once

#include "sqlite_db.h"

#include <cstdint>
#include <string>
#include <string_view>

class CSqliteStatement {
public:
    CSqliteStatement(const CSqliteDb& db, const char* sql);
    ~CSqliteStatement();
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;

    // Positions count from 1, as in SQL.
    CSqliteStatement& Bind(int pos, int64_t value);
    CSqliteStatement& Bind(int pos, std::string_view text);
    CSqliteStatement& BindBlob(int pos, std::string_view bytes);
    CSqliteStatement& BindNull(int pos);
    // True while a row is there; false when done. Throws CSqliteError.
    bool Step();
    // Step() once for a statement that returns no rows.
    void Run() { Step(); }
    // Ready to run again with new bindings.
    void Reset();

    // Columns count from 0.
    int64_t Int(int col) const;
    double Real(int col) const;
    std::string Text(int col) const;
    bool IsNull(int col) const;

private:
    const CSqliteDb& m_db;
    sqlite3_stmt* m_pStmt = nullptr;
};
