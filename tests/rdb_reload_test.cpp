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
#include "support/QuietConsoleLog.h"

namespace {

namespace rdb_control = tqx_dbms::rdb_control;
using fbd_test::logDifference;
using fbd_test::SExpectedRecord;
using log4cplus::ERROR_LOG_LEVEL;
using tqx_app::app_fbd::SFbdGroupInfo;
using Journal = std::vector<std::string>;

const char* const kGroupTable = "fbd_group";
const char* const kGroupListFailure = "getAllGroupInfo(): 从RDB获取FBD组信息失败";

// Generation nGeneration of the group table holds groups nGeneration * 100 + 0, 1, ..., each
// named after its id, so that a reader can tell which table it read and whether it read it whole.
constexpr int kGroupsPerGeneration = 3;

std::string groupName(int32_t nId) { return "group " + std::to_string(nId); }

// Drops the group table (if any) and creates generation nGeneration of it.
void reloadGroupTable(int nGeneration) {
  rdb_control::createTable(fbd_test::kDiagAppName, kGroupTable, sizeof(SFbdGroupInfo));
  for (int i = 0; i < kGroupsPerGeneration; ++i) {
    const int32_t nId = nGeneration * 100 + i;
    const SFbdGroupInfo stGroup = fbd_test::groupInfo(nId, groupName(nId));
    rdb_control::appendRecord(fbd_test::kDiagAppName, kGroupTable, &stGroup, sizeof stGroup);
  }
}

// Empty when vecGroups is what one table generation could have held when it was read (the platform
// appends the records of a new table one by one, so a reader can see a prefix of them); otherwise
// what is wrong. Sets nGeneration to the generation read, or -1 for an empty table.
std::string checkGroupList(const std::vector<SFbdGroupInfo>& vecGroups, int& nGeneration) {
  nGeneration = vecGroups.empty() ? -1 : vecGroups[0].Id / 100;
  if (vecGroups.size() > static_cast<size_t>(kGroupsPerGeneration)) {
    return std::to_string(vecGroups.size()) + " groups";
  }
  for (size_t i = 0; i < vecGroups.size(); ++i) {
    const int32_t nExpected = nGeneration * 100 + static_cast<int32_t>(i);
    const std::string strName(vecGroups[i].Name,
                              strnlen(vecGroups[i].Name, sizeof vecGroups[i].Name));
    if (vecGroups[i].Id != nExpected || strName != groupName(nExpected)) {
      return "group " + std::to_string(i) + " is " + std::to_string(vecGroups[i].Id) + " [" +
             strName + "], not " + std::to_string(nExpected);
    }
  }
  return std::string();
}

// Threads that report when they are done, and a wait for them with a deadline. A thread stuck in a
// lock can be neither joined nor left behind (the objects it uses would be destroyed under it), so
// a missed deadline fails the whole test program at once, with what each thread was doing.
class CWatchedThreads {
 public:
  ~CWatchedThreads() {
    for (std::thread& objThread : m_vecThreads) objThread.join();
  }

  template <class TFunction>
  void start(TFunction fnWork) {
    m_vecThreads.emplace_back([this, fnWork] {
      fnWork();
      std::lock_guard<std::mutex> objLock(m_objMutex);
      ++m_nFinished;
      m_objFinished.notify_all();
    });
  }

  // Returns when every thread has finished; after objDeadline, ends the program as failed instead,
  // printing fnDescribe().
  template <class TDescribe>
  void awaitAll(std::chrono::seconds objDeadline, TDescribe fnDescribe) {
    std::unique_lock<std::mutex> objLock(m_objMutex);
    if (m_objFinished.wait_for(objLock, objDeadline,
                               [this] { return m_nFinished == m_vecThreads.size(); })) {
      return;
    }
    ADD_FAILURE() << m_vecThreads.size() - m_nFinished << " of " << m_vecThreads.size()
                  << " threads still running after " << objDeadline.count()
                  << " s: " << fnDescribe();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }

 private:
  std::vector<std::thread> m_vecThreads;
  std::mutex m_objMutex;
  std::condition_variable m_objFinished;
  size_t m_nFinished = 0;  // guarded by m_objMutex
};

// What one reader of the group list saw.
struct SReaderTally {
  std::atomic<int> nCalls{0};
  int nSucceeded = 0;
  int nFailed = 0;
  std::set<int> setGenerations;
  std::string strFirstFault;
};

// The failures of a run write their records by the hundred: they are kept off the console (before
// the fixture's log capture fetches the logger for the first time).
class GroupTableReloadTest : public fbd_test::CDiagStoreTest {
 protected:
  static void SetUpTestSuite() { fbd_test::quietConsoleLog(); }
};

// Readers of the group list while the platform drops and creates the group table anew every few
// hundred microseconds. Each call gives the records of one table, or fails with its record and
// leaves the vector as it was; none waits for good; no table lock, of the live table or of a
// dropped one, is left held.
TEST_F(GroupTableReloadTest, ReadersDuringReloadsGetOneTableOrFailCleanlyAndNeverHang) {
  constexpr int kReaders = 3;
  const auto objRunTime = std::chrono::seconds(2);
  const auto objReloadPause = std::chrono::microseconds(200);
  const int nLockedBefore = rdb_control::countLockedTables();
  reloadGroupTable(0);
  m_objCapture.clear();

  std::atomic<bool> bStop{false};
  std::atomic<int> nReloads{0};
  std::vector<SReaderTally> vecTallies(kReaders);
  {
    CWatchedThreads objThreads;
    for (int nReader = 0; nReader < kReaders; ++nReader) {
      SReaderTally& rTally = vecTallies[nReader];
      objThreads.start([this, &bStop, &rTally] {
        const SFbdGroupInfo stSentinel = fbd_test::groupInfo(-7, "before");
        while (!bStop) {
          std::vector<SFbdGroupInfo> vecGroups = {stSentinel};
          const int nResult = m_ptrStore->getAllGroupInfo(vecGroups);
          ++rTally.nCalls;
          std::string strFault;
          int nGeneration = -1;
          if (nResult == 0) {
            ++rTally.nSucceeded;
            strFault = checkGroupList(vecGroups, nGeneration);
            rTally.setGenerations.insert(nGeneration);
          } else {
            ++rTally.nFailed;
            if (nResult != 1) strFault = "result " + std::to_string(nResult);
            if (vecGroups.size() != 1 || vecGroups[0].Id != stSentinel.Id) {
              strFault = "a failed call changed the vector";
            }
          }
          if (!strFault.empty() && rTally.strFirstFault.empty()) rTally.strFirstFault = strFault;
        }
      });
    }
    objThreads.start([&bStop, &nReloads, objRunTime, objReloadPause] {
      const auto objEnd = std::chrono::steady_clock::now() + objRunTime;
      for (int nGeneration = 1; std::chrono::steady_clock::now() < objEnd; ++nGeneration) {
        reloadGroupTable(nGeneration);
        ++nReloads;
        rdb_control::clearJournal();  // the calls of the readers are not looked at
        std::this_thread::sleep_for(objReloadPause);
      }
      bStop = true;
    });
    objThreads.awaitAll(objRunTime + std::chrono::seconds(20), [&] {
      std::ostringstream objOut;
      objOut << nReloads << " reloads, " << (bStop ? "stopped" : "not stopped") << "; calls made:";
      for (const SReaderTally& rTally : vecTallies) objOut << ' ' << rTally.nCalls;
      return objOut.str();
    });
  }

  int nFailedCalls = 0;
  for (int nReader = 0; nReader < kReaders; ++nReader) {
    const SReaderTally& rTally = vecTallies[nReader];
    SCOPED_TRACE("reader " + std::to_string(nReader));
    EXPECT_EQ(rTally.strFirstFault, "");
    EXPECT_GT(rTally.setGenerations.size(), 1u);  // reloads happened under the reader
    nFailedCalls += rTally.nFailed;
  }
  // Each failure wrote its own record and nothing else was logged.
  EXPECT_EQ(logDifference(m_objCapture, std::vector<SExpectedRecord>(
                                            nFailedCalls, {ERROR_LOG_LEVEL, kGroupListFailure})),
            "");
  EXPECT_GT(nReloads, 10);
  EXPECT_EQ(rdb_control::countLockedTables(), nLockedBefore);

  // Once the reloads stop, the next call reads the last table whole.
  std::vector<SFbdGroupInfo> vecGroups;
  ASSERT_EQ(m_ptrStore->getAllGroupInfo(vecGroups), 0);
  int nGeneration = -1;
  EXPECT_EQ(checkGroupList(vecGroups, nGeneration), "");
  EXPECT_EQ(nGeneration, nReloads.load());
  EXPECT_EQ(vecGroups.size(), static_cast<size_t>(kGroupsPerGeneration));
}

// A 16-byte record of a table of our own.
struct STestRecord {
  int32_t nId;
  char szName[12];
};

const char* const kApp = "reload_app";
const char* const kTable = "reload_table";

void createTestTable(std::initializer_list<int32_t> lstIds) {
  ASSERT_TRUE(rdb_control::createTable(kApp, kTable, sizeof(STestRecord)));
  for (int32_t nId : lstIds) {
    const STestRecord stRecord{nId, "r"};
    ASSERT_TRUE(rdb_control::appendRecord(kApp, kTable, &stRecord, sizeof stRecord));
  }
}

std::vector<int32_t> idsOf(const std::vector<STestRecord>& vecRecords) {
  std::vector<int32_t> vecIds;
  for (const STestRecord& stRecord : vecRecords) vecIds.push_back(stRecord.nId);
  return vecIds;
}

class TableReloadInGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rdb_control::resetDatabase();
    m_nLockedBefore = rdb_control::countLockedTables();
    createTestTable({1, 2});
    std::vector<STestRecord> vecRecords;
    tqx_dbms::CRdbTableMngLockGuard objGuard(m_objTableMng, kTable);
    ASSERT_TRUE(m_objTableMng.selectAllColumnNoCondition(kTable, vecRecords, std::string(), 1));
    ASSERT_EQ(idsOf(vecRecords), (std::vector<int32_t>{1, 2}));
  }

  fbd_test::CLogCapture m_objCapture;
  tqx_dbms::CRdbTableMng m_objTableMng{kApp};
  int m_nLockedBefore = 0;
};

// The table is dropped and created anew after the guard locked it and before the query ran. The
// access object is not bound to the new table under the lock of the old one: the query fails
// without a record of its own, the guard releases the old table's lock, and the next guarded query
// opens the new table and reads it.
TEST_F(TableReloadInGuardTest, GuardReleasesTheLockItTookAndTheNextQueryReadsTheNewTable) {
  std::vector<STestRecord> vecRecords = {STestRecord{99, "old"}};
  rdb_control::clearJournal();
  {
    tqx_dbms::CRdbTableMngLockGuard objGuard(m_objTableMng, kTable);
    EXPECT_EQ(rdb_control::countLockedTables(), m_nLockedBefore + 1);
    createTestTable({3, 4, 5});
    EXPECT_FALSE(m_objTableMng.selectAllColumnNoCondition(kTable, vecRecords, std::string(), 1));
    EXPECT_EQ(idsOf(vecRecords), (std::vector<int32_t>{99}));
  }
  EXPECT_EQ(rdb_control::countLockedTables(), m_nLockedBefore);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
  EXPECT_EQ(rdb_control::getJournal(), (Journal{"isOpen", "lock", "isOpen", "unLock"}));

  rdb_control::clearJournal();
  {
    tqx_dbms::CRdbTableMngLockGuard objGuard(m_objTableMng, kTable);
    EXPECT_TRUE(rdb_control::isTableLocked(kApp, kTable));
    EXPECT_TRUE(m_objTableMng.selectAllColumnNoCondition(kTable, vecRecords, std::string(), 1));
  }
  EXPECT_EQ(idsOf(vecRecords), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_FALSE(rdb_control::isTableLocked(kApp, kTable));
  EXPECT_EQ(rdb_control::countLockedTables(), m_nLockedBefore);
  const Journal vecJournal = rdb_control::getJournal();
  ASSERT_GE(vecJournal.size(), 3u);
  EXPECT_EQ(Journal(vecJournal.begin(), vecJournal.begin() + 3),
            (Journal{"isOpen", "open", "lock"}));
}

// Without a guard the query still opens the new table itself: no lock of the old one is held.
TEST_F(TableReloadInGuardTest, QueryWithoutAGuardOpensTheNewTable) {
  createTestTable({6});
  std::vector<STestRecord> vecRecords;
  EXPECT_TRUE(m_objTableMng.selectAllColumnNoCondition(kTable, vecRecords, std::string(), 1));
  EXPECT_EQ(idsOf(vecRecords), (std::vector<int32_t>{6}));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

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
