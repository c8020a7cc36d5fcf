#pragma once

// The real-time database client: access to one table of an application, and the result of a query.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tqx_dbms {

struct SRdbTableState;

// The records of one query, back to back. They stay readable until the result is destroyed.
class CRdbQueryResult {
 public:
  CRdbQueryResult();
  ~CRdbQueryResult();
  CRdbQueryResult(const CRdbQueryResult&) = delete;
  CRdbQueryResult& operator=(const CRdbQueryResult&) = delete;

  // The length of one record in bytes; 0 before a successful select.
  int getRecordLength();
  // The number of records; 0 before a successful select.
  int getRecordCount();
  // The first record, count x length bytes readable; null when the result holds no record.
  void* getRecordAddr();

 private:
  friend class CRdbAccess;
  std::vector<char> m_vecData;
  int m_nRecordLength = 0;
  int m_nRecordCount = 0;
};

// Access to one table of one application. A new object is bound to no table. An object is not
// safe for an open alongside any other call of it: its users serialise opening. Its other calls may
// run at once on several threads.
class CRdbAccess {
 public:
  CRdbAccess();
  virtual ~CRdbAccess();
  CRdbAccess(const CRdbAccess&) = delete;
  CRdbAccess& operator=(const CRdbAccess&) = delete;

  // True once open has succeeded, until the table is dropped from the database.
  bool isOpen();
  // Binds the object to table pszTable of application pszAppName. False for an unknown application
  // or table (getErrorMsg tells which); the object is then bound to no table.
  bool open(const char* pszAppName, const char* pszTableName);
  // The text of the last failure of this object.
  std::string getErrorMsg();
  // Takes the table's lock, shared by every access object of the table; waits while another thread
  // holds it. A thread may take it again while it holds it. False when the object is not open.
  bool lock();
  // Releases the lock once. False when the calling thread does not hold it.
  bool unLock();
  // Fills objResult with every record of the table in stored order. strCondition must be empty (the
  // whole table); nNumber is kept for the caller's own bookkeeping. False when not open.
  bool select(CRdbQueryResult& objResult, const std::string& strCondition, int nNumber);

 private:
  // Records the text of a failure for getErrorMsg.
  void setErrorMsg(std::string strErrorMsg);

  std::shared_ptr<SRdbTableState> m_ptrTable;  // null while not open; written only by open
  // Failing calls on several threads write it at once. Only the text is guarded, so that a thread
  // sanitizer still sees an open that runs alongside another call.
  std::mutex m_objErrorMutex;
  std::string m_strErrorMsg;  // guarded by m_objErrorMutex
};

}  // namespace tqx_dbms
