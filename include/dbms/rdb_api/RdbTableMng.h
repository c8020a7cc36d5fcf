#pragma once

// The real-time database tables of one application: one access object per table name, opened on
// first use and kept open, and a scope guard that holds the database's lock on one table.

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FbdLog.h"
#include "dbms/rdb_api/CRdbAccessEx.h"

namespace tqx_dbms {

// Owns one access object per table name. Entries are created on first lookup and never removed;
// a table, once opened, stays open until the manager is destroyed.
//
// Locking: m_objOpenMutex serialises every lookup in the map and the opening of a table, so that
// threads using one table for the first time at once neither race on the map nor open one access
// object together. It is never held while the database's table lock is taken or a query runs:
// lock order is the manager's lock alone, released, then the table lock.
class CRdbTableMng {
 public:
  // Keeps strAppName: the application part of every table that the manager opens.
  explicit CRdbTableMng(std::string strAppName) : m_strAppName(std::move(strAppName)) {}
  CRdbTableMng(const CRdbTableMng&) = delete;
  CRdbTableMng& operator=(const CRdbTableMng&) = delete;

  // Replaces vecRecords with every record of table strTableName (opened first if it is not open),
  // as CRdbAccessEx::selectJustAll does with strCondition and nNumber. False when the table cannot
  // be opened (ERROR "打开表[app.table]失败! <error text>") or the query fails; vecRecords is then
  // left as it was.
  template <class TRecord>
  bool selectAllColumnNoCondition(const std::string& strTableName, std::vector<TRecord>& vecRecords,
                                  const std::string& strCondition, int nNumber) {
    CRdbAccessEx* pRdbAccess = openTable(strTableName, __PRETTY_FUNCTION__);
    if (pRdbAccess == nullptr) return false;
    return pRdbAccess->selectJustAll(vecRecords, strCondition, nNumber);
  }

  // The access object of strTableName, opened if it was not open; null when the open fails, after
  // the ERROR record "打开表[app.table]失败! <error text>" (the error text is fetched only when the
  // record is written; it names pszCaller as its function). The entry stays, so the next use tries
  // again.
  CRdbAccessEx* openTable(const std::string& strTableName, const char* pszCaller) {
    boost::lock_guard<boost::mutex> objLock(m_objOpenMutex);
    CRdbAccessEx& rRdbAccess = m_mapRdbAccess[strTableName];
    if (rRdbAccess.isOpen() || rRdbAccess.open(m_strAppName.c_str(), strTableName.c_str())) {
      return &rRdbAccess;
    }
    FBD_LOG_ERROR_FOR(pszCaller, "打开表[%s.%s]失败! %s", m_strAppName.c_str(),
                      strTableName.c_str(), rRdbAccess.getErrorMsg().c_str());
    return nullptr;
  }

  // The access object of strTableName, open or not (created if missing).
  CRdbAccessEx& findRdbAccess(const std::string& strTableName) {
    boost::lock_guard<boost::mutex> objLock(m_objOpenMutex);
    return m_mapRdbAccess[strTableName];
  }

 private:
  std::string m_strAppName;
  std::map<std::string, CRdbAccessEx> m_mapRdbAccess;  // guarded by m_objOpenMutex
  boost::mutex m_objOpenMutex;
};

// Holds the database's lock on one table for its scope: the constructor opens the table if it is
// not open and locks it; the destructor unlocks it if the constructor locked it. It reports nothing
// to its creator: a failed open is only logged (by CRdbTableMng::openTable), and the guard then
// stays unlocked. The result of lock and unLock is not examined.
class CRdbTableMngLockGuard {
 public:
  CRdbTableMngLockGuard(CRdbTableMng& rTableMng, const std::string& strTableName)
      : m_rTableMng(rTableMng), m_strTableName(strTableName), m_bLocked(false) {
    CRdbAccessEx* pRdbAccess = m_rTableMng.openTable(m_strTableName, __PRETTY_FUNCTION__);
    if (pRdbAccess == nullptr) return;
    pRdbAccess->lock();
    m_bLocked = true;
  }

  // Finds the access object again by name: the guard keeps the manager and the name only.
  ~CRdbTableMngLockGuard() {
    if (m_bLocked) m_rTableMng.findRdbAccess(m_strTableName).unLock();
  }

  CRdbTableMngLockGuard(const CRdbTableMngLockGuard&) = delete;
  CRdbTableMngLockGuard& operator=(const CRdbTableMngLockGuard&) = delete;

 private:
  CRdbTableMng& m_rTableMng;
  std::string m_strTableName;
  bool m_bLocked;
};

}  // namespace tqx_dbms
