// A thin owner of an in-memory SQLite database and its prepared statements, for the SQL peer of
// the benchmarks. Any SQLite error aborts the program: a peer that silently did less work would
// make every ratio against it a lie.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fbd_bench {

inline void checkSqlite(int nResult, sqlite3* pDb, const char* pszWhat) {
  if (nResult == SQLITE_OK || nResult == SQLITE_ROW || nResult == SQLITE_DONE) return;
  std::fprintf(stderr, "sqlite: %s: %s\n", pszWhat, pDb ? sqlite3_errmsg(pDb) : "no database");
  std::abort();
}

class CSqliteDb {
 public:
  CSqliteDb() {
    checkSqlite(sqlite3_open(":memory:", &m_pDb), m_pDb, "open");
    // The peer keeps everything in memory, as the library does; no journal file to write.
    exec("PRAGMA journal_mode = OFF");
    exec("PRAGMA synchronous = OFF");
  }
  ~CSqliteDb() { sqlite3_close(m_pDb); }
  CSqliteDb(const CSqliteDb&) = delete;
  CSqliteDb& operator=(const CSqliteDb&) = delete;

  void exec(const char* pszSql) {
    checkSqlite(sqlite3_exec(m_pDb, pszSql, nullptr, nullptr, nullptr), m_pDb, pszSql);
  }
  sqlite3* handle() const { return m_pDb; }

 private:
  sqlite3* m_pDb = nullptr;
};

// One prepared statement: bind by position (from 1), step, read columns (from 0), reset.
class CSqliteStmt {
 public:
  CSqliteStmt(CSqliteDb& rDb, const char* pszSql) : m_pDb(rDb.handle()) {
    checkSqlite(sqlite3_prepare_v2(m_pDb, pszSql, -1, &m_pStmt, nullptr), m_pDb, pszSql);
  }
  ~CSqliteStmt() { sqlite3_finalize(m_pStmt); }
  CSqliteStmt(const CSqliteStmt&) = delete;
  CSqliteStmt& operator=(const CSqliteStmt&) = delete;

  CSqliteStmt& bind(int nIndex, int64_t llValue) {
    checkSqlite(sqlite3_bind_int64(m_pStmt, nIndex, llValue), m_pDb, "bind int");
    return *this;
  }
  // The text must outlive the step: SQLite is told not to copy it.
  CSqliteStmt& bind(int nIndex, const std::string& strValue) {
    checkSqlite(sqlite3_bind_text(m_pStmt, nIndex, strValue.data(),
                                  static_cast<int>(strValue.size()), SQLITE_STATIC),
                m_pDb, "bind text");
    return *this;
  }

  // True while a row is available; a constraint violation is reported as false through
  // pbConstraint instead of aborting, since refusing a known key is work the peer must do.
  bool step(bool* pbConstraint = nullptr) {
    const int nResult = sqlite3_step(m_pStmt);
    if (nResult == SQLITE_CONSTRAINT && pbConstraint != nullptr) {
      *pbConstraint = true;
      return false;
    }
    checkSqlite(nResult, m_pDb, sqlite3_sql(m_pStmt));
    return nResult == SQLITE_ROW;
  }
  void reset() {
    sqlite3_reset(m_pStmt);
    sqlite3_clear_bindings(m_pStmt);
  }

  int64_t columnInt(int nIndex) const { return sqlite3_column_int64(m_pStmt, nIndex); }
  std::string columnText(int nIndex) const {
    const unsigned char* pText = sqlite3_column_text(m_pStmt, nIndex);
    return pText ? std::string(reinterpret_cast<const char*>(pText),
                               static_cast<size_t>(sqlite3_column_bytes(m_pStmt, nIndex)))
                 : std::string();
  }

 private:
  sqlite3* m_pDb;
  sqlite3_stmt* m_pStmt = nullptr;
};

}  // namespace fbd_bench
