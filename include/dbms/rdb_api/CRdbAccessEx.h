#pragma once

// An access object of the real-time database that reads a whole table into a vector of records.

#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "FbdLog.h"
#include "rdb_api/RdbAccess.h"

namespace tqx_dbms {

// Adds to the platform's access object the raw read of every record of its table. Not bound to a
// table until open succeeds. No lock of its own: CRdbTableMng serialises every use of one object
// within the process.
class CRdbAccessEx : public CRdbAccess {
 public:
  CRdbAccessEx() = default;
  ~CRdbAccessEx() override = default;

  // Replaces vecRecords with every record of the open table, in the order of the query result, and
  // returns true; clears it when the table has none. strCondition and nNumber go unchanged to
  // select. The records are copied raw in one block, so TRecord must have the table's exact record
  // layout. On failure returns false and leaves vecRecords as it was: select failed (no log
  // record), or the result's record length is not sizeof(TRecord) (ERROR "记录集长度不对!").
  template <class TRecord>
  bool selectJustAll(std::vector<TRecord>& vecRecords, std::string strCondition, int nNumber) {
    static_assert(std::is_trivially_copyable<TRecord>::value, "records are copied as raw bytes");
    CRdbQueryResult objResult;
    if (!select(objResult, strCondition, nNumber)) return false;
    if (objResult.getRecordLength() != static_cast<int>(sizeof(TRecord))) {
      FBD_LOG_ERROR("记录集长度不对!");
      return false;
    }
    if (objResult.getRecordCount() < 1) {
      vecRecords.clear();
      return true;
    }
    // resize keeps the old contents when it cannot grow.
    vecRecords.resize(static_cast<std::size_t>(objResult.getRecordCount()));
    const std::size_t nBytes =
        static_cast<std::size_t>(objResult.getRecordCount()) * sizeof(TRecord);
    std::memcpy(static_cast<void*>(vecRecords.data()), objResult.getRecordAddr(), nBytes);
    return true;
  }
};

}  // namespace tqx_dbms
