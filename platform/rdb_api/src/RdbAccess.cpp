/*
 * Carries out the client's calls on top of the shared CRdbDatabase. A successful open looks the
 * table up and keeps a shared pointer to its state; lock, unLock and select then work on that
 * state directly. select copies the records into the caller's result, so reading them later needs
 * no lock. A failing open, lock, unLock or select leaves its reason for getErrorMsg.
 */
#include "rdb_api/RdbAccess.h"

#include <utility>

#include "RdbDatabase.h"

// Each call is journaled before the object's own members are touched, so that a thread sanitizer
// still sees unsynchronised uses of one object by its callers: the journal's lock must not order
// them.

namespace tqx_dbms {
namespace {

CRdbDatabase& database() { return CRdbDatabase::instance(); }

}  // namespace

CRdbQueryResult::CRdbQueryResult() { database().journal("result"); }

CRdbQueryResult::~CRdbQueryResult() { database().journal("~result"); }

int CRdbQueryResult::getRecordLength() {
  database().journal("getRecordLength");
  return m_nRecordLength;
}

int CRdbQueryResult::getRecordCount() {
  database().journal("getRecordCount");
  return m_nRecordCount;
}

void* CRdbQueryResult::getRecordAddr() {
  database().journal("getRecordAddr");
  // data() of an empty vector may be non-null, so the empty case is answered explicitly.
  return m_vecData.empty() ? nullptr : m_vecData.data();
}

CRdbAccess::CRdbAccess() = default;

CRdbAccess::~CRdbAccess() = default;

bool CRdbAccess::isOpen() {
  database().journal("isOpen");
  // A drop does not clear the pointer, since only open writes it; the flag on the shared state is
  // what tells that the table is gone.
  return m_ptrTable && !m_ptrTable->bDropped;
}

bool CRdbAccess::open(const char* pszAppName, const char* pszTableName) {
  database().journal("open");
  // Must come before the strings are built, because std::string may not be constructed from a null
  // pointer. This refusal uses up no pending failure.
  if (pszAppName == nullptr || pszTableName == nullptr) {
    m_ptrTable.reset();
    setErrorMsg("open without an application or table name");
    return false;
  }
  const std::string strAppName(pszAppName);
  const std::string strTableName(pszTableName);
  if (database().consumeFailure(CRdbDatabase::EN_OPEN)) {
    m_ptrTable.reset();
    setErrorMsg("open of [" + strAppName + "." + strTableName + "] refused (injected failure)");
    return false;
  }
  std::string strError;
  std::shared_ptr<SRdbTableState> ptrTable =
      database().findTable(strAppName, strTableName, strError);
  // A failed lookup stores null here, so an earlier binding is given up as well.
  m_ptrTable = ptrTable;
  setErrorMsg(ptrTable ? std::string() : strError);
  return static_cast<bool>(ptrTable);
}

std::string CRdbAccess::getErrorMsg() {
  database().journal("getErrorMsg");
  std::lock_guard<std::mutex> objLock(m_objErrorMutex);
  return m_strErrorMsg;
}

void CRdbAccess::setErrorMsg(std::string strErrorMsg) {
  std::lock_guard<std::mutex> objLock(m_objErrorMutex);
  m_strErrorMsg = std::move(strErrorMsg);
}

bool CRdbAccess::lock() {
  database().journal("lock");
  // Tested before the binding, so a pending failure is used up even when the object is not open.
  if (database().consumeFailure(CRdbDatabase::EN_LOCK)) {
    setErrorMsg("lock refused (injected failure)");
    return false;
  }
  if (!m_ptrTable || m_ptrTable->bDropped) {
    setErrorMsg("lock of a table that is not open");
    return false;
  }
  takeTableLock(*m_ptrTable);
  return true;
}

bool CRdbAccess::unLock() {
  database().journal("unLock");
  // A dropped table is deliberately accepted: a lock taken before the drop must still be released,
  // or waiting threads would never wake and the count of locked tables would stay up.
  if (!m_ptrTable || !releaseTableLock(*m_ptrTable)) {
    setErrorMsg("unLock of a table lock this thread does not hold");
    return false;
  }
  return true;
}

bool CRdbAccess::select(CRdbQueryResult& objResult, const std::string& strCondition, int nNumber) {
  database().journal("select");
  database().noteSelectArgs(strCondition, nNumber);
  if (database().consumeFailure(CRdbDatabase::EN_SELECT)) {
    setErrorMsg("select refused (injected failure)");
    return false;
  }
  if (!m_ptrTable || m_ptrTable->bDropped) {
    setErrorMsg("select on a table that is not open");
    return false;
  }
  if (!strCondition.empty()) {
    setErrorMsg("select with a condition is not supported: [" + strCondition + "]");
    return false;
  }
  SRdbTableState& stTable = *m_ptrTable;
  {
    // Only the data mutex is taken, so select does not wait for a table lock held by another
    // thread. A caller that needs several calls to see the same records must hold lock() around
    // them.
    std::lock_guard<std::mutex> objLock(stTable.objDataMutex);
    objResult.m_vecData = stTable.vecData;
  }
  // The count comes from the table's own length, not from an override: 24 bytes of 8-byte records
  // give 3, even if getRecordLength is then made to report 12.
  objResult.m_nRecordCount = static_cast<int>(objResult.m_vecData.size()) / stTable.nRecordLength;
  objResult.m_nRecordLength = database().consumeLengthOverride(stTable.nRecordLength);
  return true;
}

}  // namespace tqx_dbms
