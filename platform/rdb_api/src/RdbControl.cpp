/*
 * Forwards the control functions to the same CRdbDatabase instance that the access objects use, so
 * a failure or length set here takes effect on their next calls. Only appendRecord and
 * isTableLocked do more: they look up a table and work on its state under that table's own
 * mutexes. Nothing here writes to the journal, so it holds only the client's calls.
 */
#include "rdb_api/RdbControl.h"

#include "RdbDatabase.h"

namespace tqx_dbms {
namespace rdb_control {
namespace {

CRdbDatabase& database() { return CRdbDatabase::instance(); }

}  // namespace

void resetDatabase() { database().reset(); }

bool createTable(const std::string& strAppName, const std::string& strTableName,
                 int nRecordLength) {
  return database().createTable(strAppName, strTableName, nRecordLength);
}

bool appendRecord(const std::string& strAppName, const std::string& strTableName,
                  const void* pRecord, int nLength) {
  std::string strError;
  std::shared_ptr<SRdbTableState> ptrTable =
      database().findTable(strAppName, strTableName, strError);
  // The exact length match keeps vecData a whole multiple of the record length, which select
  // relies on when it divides to get the count.
  if (!ptrTable || pRecord == nullptr || nLength != ptrTable->nRecordLength) return false;
  // A writer waits for readers that hold the table, as another process of the platform would.
  takeTableLock(*ptrTable);
  {
    // Needed although the table lock is held, because select reads vecData without requiring that
    // lock. The order is table lock first, then data mutex.
    std::lock_guard<std::mutex> objLock(ptrTable->objDataMutex);
    const char* pBytes = static_cast<const char*>(pRecord);
    ptrTable->vecData.insert(ptrTable->vecData.end(), pBytes, pBytes + nLength);
  }
  // If the calling thread already held the table lock, this gives up only the extra hold taken
  // above.
  releaseTableLock(*ptrTable);
  return true;
}

// A new count replaces what is left of the earlier one; zero or less cancels it.
void failNextOpens(int nCount) { database().setPendingFailures(CRdbDatabase::EN_OPEN, nCount); }

void failNextLocks(int nCount) { database().setPendingFailures(CRdbDatabase::EN_LOCK, nCount); }

void failNextSelects(int nCount) { database().setPendingFailures(CRdbDatabase::EN_SELECT, nCount); }

void answerRecordLengthOnNextSelects(int nLength, int nCount) {
  database().setLengthOverride(nLength, nCount);
}

bool isTableLocked(const std::string& strAppName, const std::string& strTableName) {
  std::string strError;
  std::shared_ptr<SRdbTableState> ptrTable =
      database().findTable(strAppName, strTableName, strError);
  // A dropped table is no longer found by name, so the answer is false even while its old lock is
  // held; countLockedTables still counts that lock.
  if (!ptrTable) return false;
  std::lock_guard<std::mutex> objLock(ptrTable->objLockMutex);
  return ptrTable->nLockDepth > 0;
}

int countLockedTables() { return database().lockedTables(); }

std::vector<std::string> getJournal() { return database().journalCopy(); }

void clearJournal() { database().clearJournal(); }

SSelectArgs getLastSelectArgs() { return database().lastSelectArgs(); }

}  // namespace rdb_control
}  // namespace tqx_dbms
