// The database access classes: the table manager, its lock guard and the raw read of a table, with
// the exact calls they make of the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dbms/rdb_api/CRdbAccessEx.h"
#include "dbms/rdb_api/RdbTableMng.h"
#include "pub_logger_api/PubLoggerControl.h"
#include "rdb_api/RdbControl.h"
#include "support/LogCapture.h"

namespace {

namespace rdb_control = tqx_dbms::rdb_control;
using fbd_test::logDifference;
using log4cplus::ERROR_LOG_LEVEL;
using Journal = std::vector<std::string>;

// A 16-byte record of a table of our own.
struct STestRecord {
  int32_t nId;
  char szName[12];
};
// 4 + 12 bytes leave no padding. Records are appended as raw bytes of this length, and a query
// compares the length with the one the database reports.
static_assert(sizeof(STestRecord) == 16, "the test table's record length");

const char* const kApp = "unit_app";
const char* const kTable = "unit_table";
const char* const kLengthText = "记录集长度不对!";

// The value-initialised record is all zero and at most 11 characters are copied, so szName stays
// terminated whatever the length of pszName; a longer name is cut.
STestRecord makeRecord(int32_t nId, const char* pszName) {
  STestRecord stRecord{};
  stRecord.nId = nId;
  std::strncpy(stRecord.szName, pszName, sizeof stRecord.szName - 1);
  return stRecord;
}

std::vector<int32_t> idsOf(const std::vector<STestRecord>& vecRecords) {
  std::vector<int32_t> vecIds;
  for (const STestRecord& stRecord : vecRecords) vecIds.push_back(stRecord.nId);
  return vecIds;
}

// Rebuilds the text logged for a failed open: application and table joined by a dot, then the
// error text exactly as the database gave it.
std::string openFailureText(const std::string& strError) {
  return std::string("打开表[") + kApp + "." + kTable + "]失败! " + strError;
}

// The size test comes first because the subtraction below is unsigned: with a shorter strText it
// would wrap around to a huge position.
bool endsWith(const std::string& strText, const std::string& strEnd) {
  return strText.size() >= strEnd.size() &&
         strText.compare(strText.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// The calls of one query of an open table that holds records, from the result's birth to its end.
const Journal kQueryOfRecords = {"result",         "select",         "getRecordLength",
                                 "getRecordCount", "getRecordCount", "getRecordCount",
                                 "getRecordAddr",  "~result"};

// Takes the head by value, so the shared constant kQueryOfRecords can be passed in either position
// and stays unchanged.
Journal concat(Journal vecHead, const Journal& vecTail) {
  vecHead.insert(vecHead.end(), vecTail.begin(), vecTail.end());
  return vecHead;
}

class RdbTableMngTest : public ::testing::Test {
 protected:
  // The ids go in as 3, 1, 2, so a test can tell stored order from sorted order. The journal is
  // cleared last, so that the tests see only their own calls and not this preparation.
  void SetUp() override {
    rdb_control::resetDatabase();
    ASSERT_TRUE(rdb_control::createTable(kApp, kTable, sizeof(STestRecord)));
    appendRecords({makeRecord(3, "three"), makeRecord(1, "one"), makeRecord(2, "two")});
    rdb_control::clearJournal();
  }

  // ASSERT_TRUE needs a function returning void, and a failure leaves this helper only: the
  // calling test goes on.
  void appendRecords(const std::vector<STestRecord>& vecRecords) {
    for (const STestRecord& stRecord : vecRecords) {
      ASSERT_TRUE(rdb_control::appendRecord(kApp, kTable, &stRecord, sizeof stRecord));
    }
  }

  // One guarded query, as the diagnostic-data store makes it.
  bool guardedQuery(std::vector<STestRecord>& vecRecords) {
    // The guard outlives the return expression below, so the query has finished and its result
    // object is gone before the lock is released. That is why "unLock" comes after "~result" in
    // the journals.
    tqx_dbms::CRdbTableMngLockGuard objGuard(m_objTableMng, kTable);
    return m_objTableMng.selectAllColumnNoCondition(kTable, vecRecords, std::string(), 1);
  }

  fbd_test::CLogCapture m_objCapture;
  tqx_dbms::CRdbTableMng m_objTableMng{kApp};
  // Id 99 is in no table here, so a vector that still holds just 99 shows that a failed query did
  // not touch it.
  std::vector<STestRecord> m_vecRecords{makeRecord(99, "old")};
};

TEST_F(RdbTableMngTest, FirstQueryOpensLocksReadsAllRecordsInStoredOrderAndUnlocks) {
  ASSERT_TRUE(guardedQuery(m_vecRecords));
  EXPECT_EQ(idsOf(m_vecRecords), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_STREQ(m_vecRecords[1].szName, "one");
  // The first "isOpen" and "open" come from the guard, which then locks. The second "isOpen" is
  // the query's own check; it finds the table open and goes straight on to the select.
  EXPECT_EQ(rdb_control::getJournal(),
            concat({"isOpen", "open", "lock", "isOpen"}, concat(kQueryOfRecords, {"unLock"})));
  EXPECT_FALSE(rdb_control::isTableLocked(kApp, kTable));
  EXPECT_EQ(rdb_control::getLastSelectArgs().strCondition, "");
  EXPECT_EQ(rdb_control::getLastSelectArgs().nNumber, 1);
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(RdbTableMngTest, LaterQueryOpensNothing) {
  ASSERT_TRUE(guardedQuery(m_vecRecords));
  appendRecords({makeRecord(4, "four")});
  rdb_control::clearJournal();

  // The manager keeps its access object open between queries, so only "open" drops out of the
  // journal, and record 4, appended since, is still read.
  ASSERT_TRUE(guardedQuery(m_vecRecords));
  EXPECT_EQ(idsOf(m_vecRecords), (std::vector<int32_t>{3, 1, 2, 4}));
  EXPECT_EQ(rdb_control::getJournal(),
            concat({"isOpen", "lock", "isOpen"}, concat(kQueryOfRecords, {"unLock"})));
}

TEST_F(RdbTableMngTest, TableWithoutRecordsClearsTheVector) {
  // Creating the table again replaces the one filled by SetUp with an empty one. The manager has
  // not opened anything yet, so its first open finds the new table.
  ASSERT_TRUE(rdb_control::createTable(kApp, kTable, sizeof(STestRecord)));
  rdb_control::clearJournal();
  ASSERT_TRUE(guardedQuery(m_vecRecords));
  EXPECT_TRUE(m_vecRecords.empty());
  EXPECT_EQ(rdb_control::getJournal(),
            (Journal{"isOpen", "open", "lock", "isOpen", "result", "select", "getRecordLength",
                     "getRecordCount", "~result", "unLock"}));
}

TEST_F(RdbTableMngTest, WrongRecordLengthIsLoggedAndLeavesTheVector) {
  // The next select reports 20 bytes instead of 16.
  rdb_control::answerRecordLengthOnNextSelects(sizeof(STestRecord) + 4, 1);
  EXPECT_FALSE(guardedQuery(m_vecRecords));
  EXPECT_EQ(idsOf(m_vecRecords), (std::vector<int32_t>{99}));
  const std::vector<fbd_test::SCapturedRecord> vecLogged = m_objCapture.records();
  // An ASSERT, because vecLogged[0] is read below and must exist.
  ASSERT_EQ(logDifference(vecLogged, {{ERROR_LOG_LEVEL, kLengthText, "",
                                       "tqx_dbms::CRdbAccessEx::selectJustAll"}}),
            "");
  // A header of the module: its path as the compiler was given it.
  EXPECT_TRUE(endsWith(vecLogged[0].strFile, "rdb_api/CRdbAccessEx.h")) << vecLogged[0].strFile;
  // The length is checked before the record count is asked for, so neither the count nor the
  // address appears; the guard still unlocks.
  EXPECT_EQ(rdb_control::getJournal(), (Journal{"isOpen", "open", "lock", "isOpen", "result",
                                                "select", "getRecordLength", "~result", "unLock"}));
}

TEST_F(RdbTableMngTest, FailedSelectLogsNothingAndLeavesTheVector) {
  rdb_control::failNextSelects(1);
  EXPECT_FALSE(guardedQuery(m_vecRecords));
  EXPECT_EQ(idsOf(m_vecRecords), (std::vector<int32_t>{99}));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
  EXPECT_EQ(rdb_control::getJournal(),
            (Journal{"isOpen", "open", "lock", "isOpen", "result", "select", "~result", "unLock"}));
}

// Why the table cannot be opened, and the error text the database then gives.
struct SOpenFailureCase {
  const char* pszName;
  std::string strCreatedApp;  // the one table the database holds
  std::string strCreatedTable;
  // Two for the injected case, one open by the guard and one by the query; zero where the table
  // asked for does not exist and each open fails by itself.
  int nInjectedFailures;
  std::string strError;
};

// Test names show the case name, not the record's bytes.
void PrintTo(const SOpenFailureCase& stCase, std::ostream* pOut) { *pOut << stCase.pszName; }

class RdbOpenFailureTest : public RdbTableMngTest,
                           public ::testing::WithParamInterface<SOpenFailureCase> {};

TEST_P(RdbOpenFailureTest, OpenFailingInGuardAndQueryLogsTwiceAndTouchesNoLock) {
  const SOpenFailureCase& stCase = GetParam();
  // Discards the table made by SetUp. If it stayed, the two "Unknown" cases would find it and open
  // it.
  rdb_control::resetDatabase();
  ASSERT_TRUE(
      rdb_control::createTable(stCase.strCreatedApp, stCase.strCreatedTable, sizeof(STestRecord)));
  rdb_control::failNextOpens(stCase.nInjectedFailures);

  EXPECT_FALSE(guardedQuery(m_vecRecords));
  EXPECT_EQ(idsOf(m_vecRecords), (std::vector<int32_t>{99}));
  // The query does not rely on the guard's attempt but tries to open again, hence two equal
  // rounds. With no table open there is no lock, no select and no unlock.
  EXPECT_EQ(rdb_control::getJournal(),
            (Journal{"isOpen", "open", "getErrorMsg", "isOpen", "open", "getErrorMsg"}));
  const std::vector<fbd_test::SCapturedRecord> vecLogged = m_objCapture.records();
  const fbd_test::SExpectedRecord stOpenFailure{ERROR_LOG_LEVEL, openFailureText(stCase.strError)};
  EXPECT_EQ(logDifference(vecLogged, {stOpenFailure, stOpenFailure}), "");
  for (const fbd_test::SCapturedRecord& stLogged : vecLogged) {
    EXPECT_TRUE(endsWith(stLogged.strFile, "rdb_api/RdbTableMng.h")) << stLogged.strFile;
  }
}

// The error names the table or application asked for, not the one created: with only other_table
// present, the text still speaks of unit_table.
INSTANTIATE_TEST_SUITE_P(
    Causes, RdbOpenFailureTest,
    ::testing::Values(
        SOpenFailureCase{
            "Injected", kApp, kTable, 2,
            std::string("open of [") + kApp + "." + kTable + "] refused (injected failure)"},
        SOpenFailureCase{"UnknownTable", kApp, "other_table", 0,
                         std::string("no table [") + kTable + "] in application [" + kApp + "]"},
        SOpenFailureCase{"UnknownApplication", "other_app", kTable, 0,
                         std::string("no application [") + kApp + "] in the real-time database"}),
    [](const ::testing::TestParamInfo<SOpenFailureCase>& info) { return info.param.pszName; });

TEST_F(RdbTableMngTest, OpenFailingInGuardOnlyRunsTheQueryWithoutTheTableLock) {
  rdb_control::failNextOpens(1);
  ASSERT_TRUE(guardedQuery(m_vecRecords));
  EXPECT_EQ(idsOf(m_vecRecords), (std::vector<int32_t>{3, 1, 2}));
  // The one injected failure is used up by the guard, so the query's own open succeeds. A guard
  // that could not open the table takes no lock and so calls no "unLock" either.
  EXPECT_EQ(rdb_control::getJournal(),
            concat({"isOpen", "open", "getErrorMsg", "isOpen", "open"}, kQueryOfRecords));
  EXPECT_EQ(
      logDifference(m_objCapture,
                    {{ERROR_LOG_LEVEL, openFailureText(std::string("open of [") + kApp + "." +
                                                       kTable + "] refused (injected failure)")}}),
      "");
}

TEST_F(RdbTableMngTest, FailedLockGoesUnnoticedAndIsStillUnlocked) {
  rdb_control::failNextLocks(1);
  ASSERT_TRUE(guardedQuery(m_vecRecords));
  EXPECT_EQ(idsOf(m_vecRecords), (std::vector<int32_t>{3, 1, 2}));
  // The same calls as in a query whose lock succeeds: the guard's unlock depends on the table
  // having been opened, not on the result of the lock call.
  EXPECT_EQ(rdb_control::getJournal(),
            concat({"isOpen", "open", "lock", "isOpen"}, concat(kQueryOfRecords, {"unLock"})));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(RdbTableMngTest, WithoutUsableLoggerTheErrorTextIsNeverFetched) {
  tqx_public::logger_control::setLoggerUsable(false);
  rdb_control::failNextOpens(2);
  EXPECT_FALSE(guardedQuery(m_vecRecords));
  // The switch is not part of the fixture, so the test has to turn it back on itself.
  tqx_public::logger_control::setLoggerUsable(true);
  // Compared with the other failed opens, only "getErrorMsg" is gone: the text is fetched for the
  // log record alone.
  EXPECT_EQ(rdb_control::getJournal(), (Journal{"isOpen", "open", "isOpen", "open"}));
  EXPECT_EQ(logDifference(m_objCapture, {}), "");
}

TEST_F(RdbTableMngTest, GuardHoldsTheTableLockForItsScopeAndReleasesItOnException) {
  try {
    tqx_dbms::CRdbTableMngLockGuard objGuard(m_objTableMng, kTable);
    // Shows that the lock was really held, without which the check after the catch would prove
    // nothing. Unwinding destroys the guard before the handler runs.
    EXPECT_TRUE(rdb_control::isTableLocked(kApp, kTable));
    throw std::runtime_error("leaving the scope");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(rdb_control::isTableLocked(kApp, kTable));
}

// Many threads use one manager's table for the first time at once while another process keeps
// appending records: every reader sees a prefix of the appended sequence, and the table is opened
// once.
TEST_F(RdbTableMngTest, ConcurrentFirstUsesOpenOnceAndReadWholeRecordPrefixes) {
  constexpr int kReaders = 8;
  constexpr int kQueriesPerReader = 20;
  constexpr int kAppended = 50;
  std::vector<std::vector<std::vector<int32_t>>> vecSeen(kReaders);
  std::vector<std::thread> vecThreads;
  for (int nReader = 0; nReader < kReaders; ++nReader) {
    // nReader is captured by value because the loop goes on changing it. Each reader writes only
    // its own element of vecSeen, which has its full size before the first thread starts, so no
    // mutex is needed.
    vecThreads.emplace_back([this, &vecSeen, nReader] {
      for (int i = 0; i < kQueriesPerReader; ++i) {
        // A local vector, since the fixture's m_vecRecords would be shared by all readers.
        std::vector<STestRecord> vecRecords;
        if (guardedQuery(vecRecords)) vecSeen[nReader].push_back(idsOf(vecRecords));
      }
    });
  }
  vecThreads.emplace_back([this] {
    for (int32_t nId = 4; nId < 4 + kAppended; ++nId) appendRecords({makeRecord(nId, "more")});
  });
  for (std::thread& objThread : vecThreads) objThread.join();

  // The complete sequence is 3, 1, 2 and then 4 to 53, 53 ids in all.
  std::vector<int32_t> vecFinal = {3, 1, 2};
  for (int32_t nId = 4; nId < 4 + kAppended; ++nId) vecFinal.push_back(nId);
  for (const auto& vecOfReader : vecSeen) {
    // A failed query stores nothing, so 20 lists mean that all 20 queries succeeded.
    ASSERT_EQ(vecOfReader.size(), static_cast<size_t>(kQueriesPerReader));
    for (const std::vector<int32_t>& vecIds : vecOfReader) {
      // The three records of SetUp are there before any thread starts, so no reader may see fewer.
      ASSERT_GE(vecIds.size(), 3u);
      // Compares only as many ids as the reader saw: 3, 1, 2, 4, 5 passes, while a gap or a
      // changed order fails.
      EXPECT_TRUE(std::equal(vecIds.begin(), vecIds.end(), vecFinal.begin()));
    }
  }
  const Journal vecJournal = rdb_control::getJournal();
  // One open for 160 queries: the threads that arrive together at the unopened table must not each
  // open it.
  EXPECT_EQ(std::count(vecJournal.begin(), vecJournal.end(), "open"), 1);
  EXPECT_EQ(std::count(vecJournal.begin(), vecJournal.end(), "lock"),
            std::count(vecJournal.begin(), vecJournal.end(), "unLock"));
  EXPECT_FALSE(rdb_control::isTableLocked(kApp, kTable));
}

}  // namespace
