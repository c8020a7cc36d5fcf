#pragma once

// The real-time database tables of one application: one access object per table name, opened on
// first use and kept open, and a scope guard that holds the database's lock on one table.

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FbdLog.h"
#include "dbms/rdb_api/CRdbAccessEx.h"

namespace tqx_dbms {

class CRdbTableMngLockGuard;

// Owns one access object per table name. Entries are created on first lookup and never removed;
// a table, once opened, stays open until the manager is destroyed, and is opened again when the
// platform reports it closed (dropped and created anew).
//
// Locking. The platform's access object is not safe for an open alongside any other call of it, so
// within the process every use of one table's access object is serialised by that table's use
// mutex: a guard holds it for its whole scope (its lock, the query under it, its unLock), and a
// query holds it for its open and select (taking it again, it is recursive, when its own thread's
// guard holds it). The platform's table lock is exclusive, so this costs no concurrency. While a
// guard has locked the table, its access object is never opened anew: the guard's unLock then
// reaches the table it locked. Lock order: a table's use mutex, then the database's lock on that
// table. m_objMapMutex comes last: it guards the two maps only, is held for a lookup and nothing
// else, and no other lock is taken while it is held.
class CRdbTableMng {
 public:
  // Keeps strAppName: the application part of every table that the manager opens.
  explicit CRdbTableMng(std::string strAppName) : m_strAppName(std::move(strAppName)) {}
  CRdbTableMng(const CRdbTableMng&) = delete;
  CRdbTableMng& operator=(const CRdbTableMng&) = delete;

  // Replaces vecRecords with every record of table strTableName (opened first if it is not open),
  // as CRdbAccessEx::selectJustAll does with strCondition and nNumber. False when the table cannot
  // be opened (ERROR "打开表[app.table]失败! <error text>"), when it was found closed while a guard
  // of this thread holds its lock (no record: it is not opened anew under that lock), or when the
  // query fails; vecRecords is then left as it was.
  template <class TRecord>
  bool selectAllColumnNoCondition(const std::string& strTableName, std::vector<TRecord>& vecRecords,
                                  const std::string& strCondition, int nNumber) {
    STableRef stTable = findTable(strTableName);
    boost::lock_guard<boost::recursive_mutex> objUseLock(stTable.pUse->objMutex);
    if (!openTable(stTable, strTableName, __PRETTY_FUNCTION__)) return false;
    return stTable.pRdbAccess->selectJustAll(vecRecords, strCondition, nNumber);
  }

 private:
  friend class CRdbTableMngLockGuard;

  // What serialises the use of one table's access object within the process.
  struct SRdbTableUse {
    boost::recursive_mutex objMutex;
    int nLockedGuards = 0;  // guarded by objMutex: the live guards that called lock
  };

  // One table's access object and its use record; both live as long as the manager.
  struct STableRef {
    CRdbAccessEx* pRdbAccess;
    SRdbTableUse* pUse;
  };

  // The entries of strTableName, created if missing.
  STableRef findTable(const std::string& strTableName) {
    boost::lock_guard<boost::mutex> objLock(m_objMapMutex);
    return STableRef{&m_mapRdbAccess[strTableName], &m_mapRdbTableUse[strTableName]};
  }

  // Opens the table if it is not open; true when it is open. The caller holds the table's use
  // mutex. A table found closed while one of this thread's guards holds its lock stays closed
  // (false, no record): binding the access object to the new table would leave the old table's
  // lock held for good. A failed open writes ERROR "打开表[app.table]失败! <error text>" (the error
  // text is fetched only when the record is written; it names pszCaller as its function); the
  // entry stays, so the next use tries again.
  bool openTable(const STableRef& stTable, const std::string& strTableName, const char* pszCaller) {
    CRdbAccessEx& rRdbAccess = *stTable.pRdbAccess;
    if (rRdbAccess.isOpen()) return true;
    if (stTable.pUse->nLockedGuards > 0) return false;
    if (rRdbAccess.open(m_strAppName.c_str(), strTableName.c_str())) return true;
    FBD_LOG_ERROR_FOR(pszCaller, "打开表[%s.%s]失败! %s", m_strAppName.c_str(),
                      strTableName.c_str(), rRdbAccess.getErrorMsg().c_str());
    return false;
  }

  std::string m_strAppName;
  std::map<std::string, CRdbAccessEx> m_mapRdbAccess;    // guarded by m_objMapMutex (the map)
  std::map<std::string, SRdbTableUse> m_mapRdbTableUse;  // guarded by m_objMapMutex (the map)
  boost::mutex m_objMapMutex;
};

// Holds the database's lock on one table for its scope: the constructor opens the table if it is
// not open and locks it; the destructor unlocks the very access object it locked, if it locked it.
// For its whole scope it holds the table's use mutex (see CRdbTableMng), also when the open failed,
// so the query that follows on this thread runs alone on the table. It reports nothing to its
// creator: a failed open is only logged, and the guard then stays unlocked. The result of lock and
// unLock is not examined.
class CRdbTableMngLockGuard {
 public:
  CRdbTableMngLockGuard(CRdbTableMng& rTableMng, const std::string& strTableName)
      : m_rTableMng(rTableMng),
        m_strTableName(strTableName),
        m_bLocked(false),
        m_stTable(m_rTableMng.findTable(m_strTableName)),
        m_objUseLock(m_stTable.pUse->objMutex) {
    if (!m_rTableMng.openTable(m_stTable, m_strTableName, __PRETTY_FUNCTION__)) return;
    m_stTable.pRdbAccess->lock();
    m_bLocked = true;
    ++m_stTable.pUse->nLockedGuards;
  }

  // Unlocks before the use mutex is released (a member, destroyed after this body).
  ~CRdbTableMngLockGuard() {
    if (!m_bLocked) return;
    --m_stTable.pUse->nLockedGuards;
    m_stTable.pRdbAccess->unLock();
  }

  CRdbTableMngLockGuard(const CRdbTableMngLockGuard&) = delete;
  CRdbTableMngLockGuard& operator=(const CRdbTableMngLockGuard&) = delete;

 private:
  CRdbTableMng& m_rTableMng;
  std::string m_strTableName;
  bool m_bLocked;
  CRdbTableMng::STableRef m_stTable;  // the access object locked, and its use record
  boost::unique_lock<boost::recursive_mutex> m_objUseLock;
};

}  // namespace tqx_dbms
