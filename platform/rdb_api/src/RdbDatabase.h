#pragma once

// The in-process real-time database behind the access classes: tables per application, each with
// a fixed record length, its raw records and its lock; plus the failures the control asks for and
// the journal of calls.

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rdb_api/RdbControl.h"

namespace tqx_dbms {

// One table. Access objects share it; a dropped table lives on while an object is bound to it.
struct SRdbTableState {
  explicit SRdbTableState(int nLength) : nRecordLength(nLength) {}

  const int nRecordLength;
  std::atomic<bool> bDropped{false};

  std::mutex objDataMutex;
  std::vector<char> vecData;  // guarded by objDataMutex; the records back to back

  // The table lock, owned by one thread at a time and taken again by its owner without waiting.
  std::mutex objLockMutex;
  std::condition_variable objLockReleased;
  std::thread::id idLockOwner;  // guarded by objLockMutex; empty while free
  int nLockDepth = 0;           // guarded by objLockMutex
};

// Waits until the calling thread owns the table lock and counts one more hold.
void takeTableLock(SRdbTableState& stTable);
// Gives up one hold; false when the calling thread holds none.
bool releaseTableLock(SRdbTableState& stTable);

// The process-wide database. Every member function is safe on any thread.
class CRdbDatabase {
 public:
  // Never destroyed: access objects may outlive every other static of the process.
  static CRdbDatabase& instance();

  // The live table, or null with the reason in strError.
  std::shared_ptr<SRdbTableState> findTable(const std::string& strAppName,
                                            const std::string& strTableName, std::string& strError);
  bool createTable(const std::string& strAppName, const std::string& strTableName,
                   int nRecordLength);
  void reset();

  void journal(const char* pszCall);
  std::vector<std::string> journalCopy();
  void clearJournal();

  // The calls that the control can make fail.
  enum EnFailingCall { EN_OPEN, EN_LOCK, EN_SELECT, EN_FAILING_CALL_COUNT };
  void setPendingFailures(EnFailingCall enCall, int nCount);
  // Takes one pending failure of enCall, if there is one.
  bool consumeFailure(EnFailingCall enCall);

  void setLengthOverride(int nLength, int nCount);
  // The record length the next select reports: the override while one is pending, else nLength.
  int consumeLengthOverride(int nLength);

  void noteSelectArgs(const std::string& strCondition, int nNumber);
  rdb_control::SSelectArgs lastSelectArgs();

  // Counts a table lock taken (+1) or released (-1), of a live or a dropped table.
  void countTableLock(int nChange) { m_nLockedTables += nChange; }
  int lockedTables() const { return m_nLockedTables; }

 private:
  CRdbDatabase() = default;

  // Not cleared by reset: a lock left held on a dropped table stays held.
  std::atomic<int> m_nLockedTables{0};

  std::mutex m_objMutex;  // guards every member below
  std::map<std::pair<std::string, std::string>, std::shared_ptr<SRdbTableState>> m_mapTables;
  std::vector<std::string> m_vecJournal;
  int m_arrPendingFailures[EN_FAILING_CALL_COUNT] = {};
  int m_nOverrideLength = 0;
  int m_nOverrideCount = 0;
  rdb_control::SSelectArgs m_stLastSelect;
};

}  // namespace tqx_dbms
