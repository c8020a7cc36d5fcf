#pragma once

// Test and demo control of the real-time database stand-in. Never included by the library.

#include <string>
#include <vector>

namespace tqx_dbms {
namespace rdb_control {

// Drops every table and forgets pending failures, the journal and the last select's arguments.
// Access objects bound to a dropped table report themselves closed.
void resetDatabase();

// Creates an empty table of nRecordLength-byte records; an existing table of that name is dropped
// first. False (nothing changed) for an empty name or a length below 1.
bool createTable(const std::string& strAppName, const std::string& strTableName, int nRecordLength);

// Appends one raw record at the end of the table, under the table's lock. False when the table is
// unknown or nLength is not its record length.
bool appendRecord(const std::string& strAppName, const std::string& strTableName,
                  const void* pRecord, int nLength);

// The next nCount calls of open fail; lock and select likewise. A failed lock takes no lock.
void failNextOpens(int nCount);
void failNextLocks(int nCount);
void failNextSelects(int nCount);

// The next nCount successful selects report nLength as their record length (the records are the
// table's own).
void answerRecordLengthOnNextSelects(int nLength, int nCount);

// Whether some thread holds the table's lock now.
bool isTableLocked(const std::string& strAppName, const std::string& strTableName);

// The number of tables whose lock some thread holds now, dropped tables included: a lock taken on
// a table that was dropped and created anew meanwhile counts until it is released. A reset does
// not clear it.
int countLockedTables();

// The calls made since the last reset or clear, in order, by name: "isOpen", "open", "getErrorMsg",
// "lock", "unLock", "select", "result" and "~result" (a query result built and destroyed),
// "getRecordLength", "getRecordCount", "getRecordAddr".
std::vector<std::string> getJournal();
void clearJournal();

// The condition text and number of the last select call.
struct SSelectArgs {
  std::string strCondition;
  int nNumber = 0;
};
SSelectArgs getLastSelectArgs();

}  // namespace rdb_control
}  // namespace tqx_dbms
