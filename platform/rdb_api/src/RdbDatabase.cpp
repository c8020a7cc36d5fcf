/*
 * Keeps the table map, the journal and the requested failures behind one mutex, and builds the
 * re-entrant table lock from an owner and a depth stored in each table. Tables are handed out as
 * shared pointers, so dropping one only flags it and takes it out of the map. Waiting for a table
 * lock does not hold the database mutex, so other calls go on meanwhile. The lock functions touch
 * only an atomic counter of the database, which avoids any lock order between the two mutexes.
 */
#include "RdbDatabase.h"

namespace tqx_dbms {

void takeTableLock(SRdbTableState& stTable) {
  std::unique_lock<std::mutex> objLock(stTable.objLockMutex);
  const std::thread::id idSelf = std::this_thread::get_id();
  // The wait releases objLockMutex while it sleeps and tests the condition again after each
  // wake-up. The owner passes at once, which makes nested locking possible.
  stTable.objLockReleased.wait(
      objLock, [&] { return stTable.nLockDepth == 0 || stTable.idLockOwner == idSelf; });
  stTable.idLockOwner = idSelf;
  // Only the first hold is counted: a thread that locks twice brings the depth to 2 but adds 1 to
  // the counter, and only its second release subtracts it.
  if (stTable.nLockDepth++ == 0) CRdbDatabase::instance().countTableLock(1);
}

bool releaseTableLock(SRdbTableState& stTable) {
  std::lock_guard<std::mutex> objLock(stTable.objLockMutex);
  if (stTable.nLockDepth == 0 || stTable.idLockOwner != std::this_thread::get_id()) return false;
  if (--stTable.nLockDepth == 0) {
    CRdbDatabase::instance().countTableLock(-1);
    stTable.idLockOwner = std::thread::id();
    // Every waiter wakes, but the first to get the mutex takes the lock; the others see a non-zero
    // depth and sleep again.
    stTable.objLockReleased.notify_all();
  }
  return true;
}

CRdbDatabase& CRdbDatabase::instance() {
  static CRdbDatabase* const pInstance = new CRdbDatabase;
  return *pInstance;
}

std::shared_ptr<SRdbTableState> CRdbDatabase::findTable(const std::string& strAppName,
                                                        const std::string& strTableName,
                                                        std::string& strError) {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  auto it = m_mapTables.find({strAppName, strTableName});
  if (it != m_mapTables.end()) return it->second;
  // Keys sort by application first and the empty table name sorts lowest, so this finds the
  // application's first table, if it has one. With only (A, x) and (C, y) stored, a search for B
  // lands on (C, y), and the differing name shows that B is unknown.
  auto itApp = m_mapTables.lower_bound({strAppName, std::string()});
  if (itApp == m_mapTables.end() || itApp->first.first != strAppName) {
    strError = "no application [" + strAppName + "] in the real-time database";
  } else {
    strError = "no table [" + strTableName + "] in application [" + strAppName + "]";
  }
  return nullptr;
}

bool CRdbDatabase::createTable(const std::string& strAppName, const std::string& strTableName,
                               int nRecordLength) {
  if (strAppName.empty() || strTableName.empty() || nRecordLength < 1) return false;
  std::lock_guard<std::mutex> objLock(m_objMutex);
  std::shared_ptr<SRdbTableState>& ptrSlot = m_mapTables[{strAppName, strTableName}];
  // Flag the old table before the slot is overwritten: objects still bound to it learn of the drop
  // only through this flag.
  if (ptrSlot) ptrSlot->bDropped = true;
  ptrSlot = std::make_shared<SRdbTableState>(nRecordLength);
  return true;
}

void CRdbDatabase::reset() {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  // Flags must be set before the map is cleared, while the tables can still be reached from here.
  for (auto& rEntry : m_mapTables) rEntry.second->bDropped = true;
  m_mapTables.clear();
  m_vecJournal.clear();
  for (int& rPending : m_arrPendingFailures) rPending = 0;
  m_nOverrideLength = m_nOverrideCount = 0;
  m_stLastSelect = rdb_control::SSelectArgs();
}

void CRdbDatabase::journal(const char* pszCall) {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  m_vecJournal.emplace_back(pszCall);
}

std::vector<std::string> CRdbDatabase::journalCopy() {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  return m_vecJournal;
}

void CRdbDatabase::clearJournal() {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  m_vecJournal.clear();
}

void CRdbDatabase::setPendingFailures(EnFailingCall enCall, int nCount) {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  m_arrPendingFailures[enCall] = nCount > 0 ? nCount : 0;
}

bool CRdbDatabase::consumeFailure(EnFailingCall enCall) {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  if (m_arrPendingFailures[enCall] <= 0) return false;
  --m_arrPendingFailures[enCall];
  return true;
}

void CRdbDatabase::setLengthOverride(int nLength, int nCount) {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  m_nOverrideLength = nLength;
  m_nOverrideCount = nCount > 0 ? nCount : 0;
}

int CRdbDatabase::consumeLengthOverride(int nLength) {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  // select asks for the length only once it has succeeded, so failed selects leave the override
  // count as it was.
  if (m_nOverrideCount <= 0) return nLength;
  --m_nOverrideCount;
  return m_nOverrideLength;
}

void CRdbDatabase::noteSelectArgs(const std::string& strCondition, int nNumber) {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  // select stores its arguments before any check, so those of a failed select are kept too.
  m_stLastSelect.strCondition = strCondition;
  m_stLastSelect.nNumber = nNumber;
}

rdb_control::SSelectArgs CRdbDatabase::lastSelectArgs() {
  std::lock_guard<std::mutex> objLock(m_objMutex);
  return m_stLastSelect;
}

}  // namespace tqx_dbms
