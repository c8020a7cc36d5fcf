// The database access classes while the platform drops a table and creates it anew: every group
// list is the old table's or the new one's or a clean failure, no thread is left waiting, and each
// lock taken is released on the table it was taken on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dbms/rdb_api/CRdbAccessEx.h"
#include "dbms/rdb_api/RdbTableMng.h"
#include "rdb_api/RdbAccess.h"
#include "rdb_api/RdbControl.h"
#include "support/DiagStoreFixture.h"
#include "support/LogCapture.h"

namespace {

namespace rdb_control = tqx_dbms::rdb_control;
using tqx_app::app_fbd::SFbdGroupInfo;
using Journal = std::vector<std::string>;

// Failing calls of one access object on several threads at once each leave a whole error text.
TEST(RdbAccessStandIn, ConcurrentFailingCallsKeepAWholeErrorText) {
  rdb_control::resetDatabase();
  tqx_dbms::CRdbAccess objAccess;  // never opened: every lock and select fails
  const std::set<std::string> setTexts = {"lock of a table that is not open",
                                          "select on a table that is not open"};
  constexpr int kThreads = 4;
  constexpr int kCalls = 2000;
  std::vector<std::string> vecFaults(kThreads);
  std::vector<std::thread> vecThreads;
  for (int nThread = 0; nThread < kThreads; ++nThread) {
    vecThreads.emplace_back([&, nThread] {
      for (int i = 0; i < kCalls && vecFaults[nThread].empty(); ++i) {
        tqx_dbms::CRdbQueryResult objResult;
        const bool bDone =
            nThread % 2 == 0 ? objAccess.lock() : objAccess.select(objResult, std::string(), 1);
        const std::string strError = objAccess.getErrorMsg();
        if (bDone) vecFaults[nThread] = "a call on a closed object succeeded";
        if (setTexts.count(strError) == 0) vecFaults[nThread] = "error text [" + strError + "]";
      }
    });
  }
  for (std::thread& objThread : vecThreads) objThread.join();
  EXPECT_EQ(vecFaults, std::vector<std::string>(kThreads));
  rdb_control::clearJournal();
}

}  // namespace
