// The intelligent-alarm table: links from raw alarms, the first-entry rule, full synchronisation,
// addition, deletion, break, release and the four queries.
#include <gtest/gtest.h>
#include <log4cplus/appender.h>
#include <log4cplus/spi/loggingevent.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alarm_client/ItlAlmDataMng.h"
#include "pub_logger_api/PubLoggerApi.h"
#include "support/Builders.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::logDifference;
using fbd_test::makeItlAlm;
using fbd_test::makeItlAlmAdd;
using fbd_test::makeRawAlarm;
using fbd_test::makeUuidMsg;
using fbd_test::SExpectedRecord;
using tqx_app::app_fbd::CItlAlmDataMng;
using tqx_app::app_fbd::SFbdItlAlmInfo;
using tqx_idlfile::SIntelliAlmInfo;

// The log checks compare the whole text, so these must match the table's own messages byte for
// byte. kDelNotFound is also the text CBlockingAppender waits for: if the table's wording changed
// without this one, the lock test would wait forever instead of failing.
const char* const kDelNotFound = "delItlAlm(): 告警未找到，非预期！";
const char* const kBreakNotFound = "breakItlAlm(): 告警未找到，非预期！";
const char* const kBadRawAlm = "getItlAlmByRawAlm(): 输入参数 stRawAlm 无效，返回失败";

// An ERROR record of the table with strText.
SExpectedRecord tableError(const std::string& strText) {
  // The path includes its folder, because the comparison does not accept the bare file name. The
  // function is left open here; the test that cares about it looks at the captured record itself.
  return {log4cplus::ERROR_LOG_LEVEL, strText, "alarm_client/ItlAlmDataMng.cpp"};
}
SExpectedRecord addRefused(const std::string& strRaw) {
  // The table logs one such record for each raw uuid it refuses, so a message with two refused
  // uuids needs two of these, in the order of the uuids.
  return tableError("addItlAlm(): 插入失败，原始告警UUID [" + strRaw + "], 属于多条智能告警！");
}
SExpectedRecord syncRefused(const std::string& strRaw) {
  // Differs from the addition's text only in the operation named at the front, which lets a test
  // tell which of the two paths refused the uuid.
  return tableError("setItlAlmFullSync(): 插入失败，原始告警UUID [" + strRaw +
                    "], 属于多条智能告警！");
}

// A table with its own log capture, and short forms of its operations.
class CItlAlmWorld {
 public:
  void add(std::initializer_list<SIntelliAlmInfo> lstRecords) {
    tqx_idlfile::SIntelliAlmAdd objMsg = makeItlAlmAdd(lstRecords);
    m_objTable.addItlAlm(objMsg);
    // The table empties the message it is given, even when it refuses the raw uuids in it. A
    // caller therefore cannot read its records back from the message and has to look them up in
    // the table.
    EXPECT_EQ(objMsg.alm_info_size(), 0);
  }
  void fullSync(int nDomainId, std::initializer_list<SIntelliAlmInfo> lstRecords) {
    tqx_idlfile::SIntelliAlmAdd objMsg = makeItlAlmAdd(lstRecords);
    // nDomainId says which domain is replaced and is independent of the domain inside each record,
    // so a test can pass records that belong elsewhere.
    m_objTable.setItlAlmFullSync(nDomainId, objMsg);
    EXPECT_EQ(objMsg.alm_info_size(), 0);
  }
  void del(std::initializer_list<std::string> lstUuids) {
    tqx_idlfile::SIntelliAlmDel objMsg = makeUuidMsg<tqx_idlfile::SIntelliAlmDel>(lstUuids);
    m_objTable.delItlAlm(objMsg);
  }
  void breakUuids(std::initializer_list<std::string> lstUuids) {
    tqx_idlfile::SIntelliAlmBroken objMsg = makeUuidMsg<tqx_idlfile::SIntelliAlmBroken>(lstUuids);
    m_objTable.breakItlAlm(objMsg);
  }
  void release(std::initializer_list<std::string> lstUuids) {
    tqx_idlfile::SIntelliAlmRelease objMsg = makeUuidMsg<tqx_idlfile::SIntelliAlmRelease>(lstUuids);
    m_objTable.releaseItlAlm(objMsg);
  }

  // The message stored for a uuid, or null.
  const SIntelliAlmInfo* byUuid(const std::string& strUuid) {
    SFbdItlAlmInfo stOut;
    const int nResult = m_objTable.getItlAlmByUuid(strUuid, stOut);
    // The return code and the handle have to agree: 0 comes with a valid handle, and a miss leaves
    // the handle without a message.
    EXPECT_EQ(nResult == 0, stOut.isValid());
    // The pointer stays usable after the local handle is gone only because the table holds the
    // same message. To read a message after its removal from the table, keep a handle from
    // handleOf() instead.
    return stOut.ptrItlAlm.get();
  }
  SFbdItlAlmInfo handleOf(const std::string& strUuid) {
    SFbdItlAlmInfo stOut;
    // For uuids that must be present. A miss fails the test but still returns an empty handle,
    // since the fatal gtest checks cannot be used in a function that returns a value.
    EXPECT_EQ(m_objTable.getItlAlmByUuid(strUuid, stOut), 0) << strUuid;
    return stOut;
  }
  // The message a raw-alarm uuid is linked to, or null.
  const SIntelliAlmInfo* byRaw(const std::string& strRaw) {
    SFbdItlAlmInfo stOut;
    const int nResult = m_objTable.getItlAlmByRawAlm(makeRawAlarm(strRaw), stOut);
    EXPECT_EQ(nResult == 0, stOut.isValid());
    return stOut.ptrItlAlm.get();
  }

  bool isItlAlmDeletedByUuid(const std::string& strUuid) {
    return m_objTable.isItlAlmDeleted(handleOf(strUuid));
  }

  // Declared before the table, so it is built first and destroyed last.
  fbd_test::CLogCapture m_objCapture;
  CItlAlmDataMng m_objTable;
};

// Inheriting the world gives each test a fresh table and lets it call the short forms directly.
// The tests that loop over cases build a CItlAlmWorld per case instead, so that no case sees the
// records of another.
class ItlAlmTable : public ::testing::Test, public CItlAlmWorld {};

TEST_F(ItlAlmTable, StartsReadyAndEmpty) {
  EXPECT_EQ(m_objTable.initialize(), 0);
  // An empty uuid is an ordinary miss: nothing is found and nothing is logged.
  EXPECT_EQ(byUuid(""), nullptr);
  EXPECT_EQ(logDifference(m_objCapture.take(), {}), "");
}

TEST_F(ItlAlmTable, AdditionLinksEveryRawUuidToOneSharedRecord) {
  add({makeItlAlm("A", 1, {"r1", "r2"}), makeItlAlm("B", 1, {"r3"})});
  const SIntelliAlmInfo* pA = byUuid("A");
  ASSERT_NE(pA, nullptr);
  EXPECT_EQ(pA->content(), "itl A");
  // Comparing addresses, not contents, shows that both raw uuids lead to the same stored message
  // and not to copies of it.
  EXPECT_EQ(byRaw("r1"), pA);
  EXPECT_EQ(byRaw("r2"), pA);
  EXPECT_EQ(byRaw("r3"), byUuid("B"));
  // "A" is the uuid of an intelligent alarm, and the lookup by raw alarm does not find it: the two
  // kinds of key are kept apart.
  EXPECT_EQ(byRaw("A"), nullptr);
  EXPECT_FALSE(m_objTable.isItlAlmBroken(handleOf("A")));
  EXPECT_FALSE(m_objTable.isItlAlmDeleted(handleOf("A")));
  EXPECT_EQ(logDifference(m_objCapture.take(), {}), "");
}

TEST(ItlAlmTableState, FollowsTheLastDeleteOrBreak) {
  struct SCase {
    int nArrivedState;
    std::string strOps;  // 'd' delete, 'b' break, in order
    bool bBroken;
    bool bDeleted;
  };
  // State 2 reads as deleted and 3 as broken, and a message has one state at a time, so the last
  // operation wins. For "bd" the break sets 3, then the delete sets 2, which gives broken false
  // and deleted true. State 7 is neither until an operation overwrites it.
  const SCase arrCases[] = {
      {0, "", false, false},  {0, "d", false, true},  {0, "b", true, false},
      {0, "db", true, false}, {0, "bd", false, true}, {2, "", false, true},
      {3, "", true, false},   {7, "", false, false},  {7, "bb", true, false},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE("arrived " + std::to_string(stCase.nArrivedState) + ", ops " + stCase.strOps);
    CItlAlmWorld objWorld;
    objWorld.add({makeItlAlm("A", 1, {"r1"}, stCase.nArrivedState)});
    for (char cOp : stCase.strOps) {
      if (cOp == 'd') {
        objWorld.del({"A"});
      } else {
        objWorld.breakUuids({"A"});
      }
    }
    const SFbdItlAlmInfo stHandle = objWorld.handleOf("A");
    EXPECT_EQ(objWorld.m_objTable.isItlAlmBroken(stHandle), stCase.bBroken);
    EXPECT_EQ(objWorld.m_objTable.isItlAlmDeleted(stHandle), stCase.bDeleted);
    // Any other state stays exactly as it arrived.
    if (stCase.strOps.empty()) {
      EXPECT_EQ(stHandle.ptrItlAlm->logic_state(), stCase.nArrivedState);
    }
    EXPECT_EQ(logDifference(objWorld.m_objCapture.take(), {}), "");
  }
}

TEST_F(ItlAlmTable, StateChangeIsSeenThroughHandlesGivenOutBefore) {
  add({makeItlAlm("A", 1, {"r1"})});
  const SFbdItlAlmInfo stBefore = handleOf("A");
  breakUuids({"A"});
  // The handle shares the message with the table, and the break writes 3 into that message in
  // place. A table that swapped in a changed copy would leave this older handle at 0.
  EXPECT_EQ(stBefore.ptrItlAlm->logic_state(), 3);
  EXPECT_TRUE(m_objTable.isItlAlmBroken(stBefore));
}

TEST_F(ItlAlmTable, NullAbsentAndReleasedCountAsBrokenAndDeleted) {
  // A handle without a message answers true to both questions, so a caller that asks either one
  // treats a missing alarm as gone.
  const SFbdItlAlmInfo stNull;
  EXPECT_TRUE(m_objTable.isItlAlmBroken(stNull));
  EXPECT_TRUE(m_objTable.isItlAlmDeleted(stNull));

  add({makeItlAlm("A", 1, {"r1", "r2"})});
  const SFbdItlAlmInfo stKept = handleOf("A");
  // Release passes over an unknown uuid silently and goes on to "A", while delete and break log an
  // error for one; the last check of this test expects no record at all.
  release({"unknown", "A"});
  // The handle still has its message, whose state was never changed. The answer is true because
  // the table looks the uuid up again and no longer finds it.
  EXPECT_TRUE(m_objTable.isItlAlmBroken(stKept));
  EXPECT_TRUE(m_objTable.isItlAlmDeleted(stKept));
  EXPECT_EQ(byUuid("A"), nullptr);
  EXPECT_EQ(byRaw("r1"), nullptr);
  EXPECT_EQ(byRaw("r2"), nullptr);
  // The kept handle still owns its message.
  EXPECT_EQ(stKept.getContent(), "itl A");
  ASSERT_EQ(stKept.getRawAlmUuid().size(), 2u);
  EXPECT_EQ(*stKept.getRawAlmUuid()[1], "r2");
  EXPECT_EQ(logDifference(m_objCapture.take(), {}), "");
}

TEST_F(ItlAlmTable, RawAlarmLookupClearsTheOutHandleWhenNothingIsFound) {
  add({makeItlAlm("A", 1, {"r1"})});
  // The out handle starts out valid, so that the check below proves the failed lookup cleared it
  // rather than left it alone.
  SFbdItlAlmInfo stOut = handleOf("A");
  // A raw alarm without data is a caller's error and is logged. A well-formed raw alarm that is
  // merely unknown, as further down, returns the same 1 without a record.
  EXPECT_EQ(m_objTable.getItlAlmByRawAlm(tqx_app::app_fbd::SFbdAlarmInfo(), stOut), 1);
  EXPECT_FALSE(stOut.isValid());
  const std::vector<fbd_test::SCapturedRecord> vecRecords = m_objCapture.take();
  ASSERT_EQ(logDifference(vecRecords, {tableError(kBadRawAlm)}), "");
  EXPECT_NE(vecRecords[0].strFunction.find(
                "int tqx_app::app_fbd::CItlAlmDataMng::getItlAlmByRawAlm(const "
                "tqx_app::app_fbd::SFbdAlarmInfo&, tqx_app::app_fbd::SFbdItlAlmInfo&) const"),
            std::string::npos)
      << vecRecords[0].strFunction;

  // Filled again before each lookup, because the failed one before it has emptied the handle.
  stOut = handleOf("A");
  EXPECT_EQ(m_objTable.getItlAlmByRawAlm(makeRawAlarm("r-unknown"), stOut), 1);
  EXPECT_FALSE(stOut.isValid());
  stOut = handleOf("A");
  EXPECT_EQ(m_objTable.getItlAlmByUuid("B", stOut), 1);
  EXPECT_FALSE(stOut.isValid());
  EXPECT_EQ(logDifference(m_objCapture.take(), {}), "");
}

TEST(ItlAlmTableRefusal, AlreadyLinkedRawUuidIsLoggedAndKeepsItsLink) {
  struct SCase {
    const char* szName;
    std::function<void(CItlAlmWorld&)> fnFeed;
    SExpectedRecord stError;
  };
  const SCase arrCases[] = {
      {"addition in another domain",
       [](CItlAlmWorld& rWorld) {
         rWorld.add({makeItlAlm("A", 1, {"r1"})});
         // r1 stays with A and is logged, then r2 is linked to B. One free raw uuid is enough for
         // B to be stored.
         rWorld.add({makeItlAlm("B", 2, {"r1", "r2"})});
       },
       addRefused("r1")},
      {"raw uuid twice in one record",
       [](CItlAlmWorld& rWorld) {
         // The second r1 is refused although the link it meets belongs to the same record, so the
         // log text speaks of several alarms when there is only one.
         rWorld.add({makeItlAlm("A", 1, {"r1", "r2", "r1"})});
       },
       addRefused("r1")},
      {"full sync, the uuid linked in another domain",
       [](CItlAlmWorld& rWorld) {
         rWorld.add({makeItlAlm("A", 1, {"r1"})});
         // Replacing domain 2 removes nothing from domain 1, so r1 is still taken by A when B
         // arrives.
         rWorld.fullSync(2, {makeItlAlm("B", 2, {"r1", "r2"})});
       },
       syncRefused("r1")},
      {"full sync, the uuid linked by an earlier record of the message",
       [](CItlAlmWorld& rWorld) {
         // Records are taken in message order: A gets r1, B gets r2, and B's r1 is then refused.
         // With the two records swapped, B would hold r1.
         rWorld.fullSync(1, {makeItlAlm("A", 1, {"r1"}), makeItlAlm("B", 1, {"r2", "r1"})});
       },
       syncRefused("r1")},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.szName);
    CItlAlmWorld objWorld;
    stCase.fnFeed(objWorld);
    EXPECT_EQ(logDifference(objWorld.m_objCapture.take(), {stCase.stError}), "");
    const SIntelliAlmInfo* pA = objWorld.byUuid("A");
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(objWorld.byRaw("r1"), pA);
    // The uuid after the refused one is still linked.
    EXPECT_NE(objWorld.byRaw("r2"), nullptr);
  }
}

TEST_F(ItlAlmTable, WithoutRawUuidsNothingIsStored) {
  // A record is stored only through the raw uuids linked to it, so one without any is dropped, and
  // without a log record. The delete and the break below then miss and log one error each.
  add({makeItlAlm("A", 1, {})});
  EXPECT_EQ(byUuid("A"), nullptr);
  del({"A"});
  breakUuids({"A"});
  EXPECT_EQ(
      logDifference(m_objCapture.take(), {tableError(kDelNotFound), tableError(kBreakNotFound)}),
      "");
}

TEST_F(ItlAlmTable, UnknownUuidInDeleteOrBreakIsLoggedAndSkipped) {
  add({makeItlAlm("A", 1, {"r1"}), makeItlAlm("B", 1, {"r2"})});
  // The unknown uuid comes first here and last in the break, which shows that a miss neither stops
  // the rest of the message nor undoes what was done before it.
  del({"x", "A"});
  breakUuids({"B", "y"});
  EXPECT_TRUE(isItlAlmDeletedByUuid("A"));
  EXPECT_TRUE(m_objTable.isItlAlmBroken(handleOf("B")));
  EXPECT_EQ(
      logDifference(m_objCapture.take(), {tableError(kDelNotFound), tableError(kBreakNotFound)}),
      "");
}

TEST_F(ItlAlmTable, RepeatedAdditionWithTheSameRawUuidsKeepsTheStoredMessage) {
  add({makeItlAlm("A", 1, {"r1", "r2"})});
  const SIntelliAlmInfo* pStored = byUuid("A");
  del({"A"});
  SIntelliAlmInfo objAgain = makeItlAlm("A", 1, {"r1", "r2"});
  objAgain.set_content("again");
  // Both raw uuids are already linked, so the new message gets no entry and is dropped. The stored
  // one keeps its content and also its deleted state: adding an alarm again does not bring it
  // back.
  add({objAgain});
  EXPECT_EQ(logDifference(m_objCapture.take(), {addRefused("r1"), addRefused("r2")}), "");
  EXPECT_EQ(byUuid("A"), pStored);
  EXPECT_EQ(pStored->content(), "itl A");
  EXPECT_TRUE(isItlAlmDeletedByUuid("A"));
}

TEST_F(ItlAlmTable, RepeatedAdditionWithOneNewRawUuidStoresBothMessages) {
  add({makeItlAlm("A", 1, {"r1"})});
  const SFbdItlAlmInfo stOld = handleOf("A");
  SIntelliAlmInfo objNew = makeItlAlm("A", 1, {"r1", "r2"});
  objNew.set_content("new");
  // r1 is refused and stays with the old message, while r2 is free and stores the new one. The
  // table now holds two messages with uuid A, each reached by its own raw uuid, and a lookup by
  // uuid answers with the newer.
  add({objNew});
  EXPECT_EQ(logDifference(m_objCapture.take(), {addRefused("r1")}), "");
  const SFbdItlAlmInfo stNew = handleOf("A");
  EXPECT_EQ(stNew.getContent(), "new");
  EXPECT_EQ(byRaw("r1"), stOld.ptrItlAlm.get());
  EXPECT_EQ(byRaw("r2"), stNew.ptrItlAlm.get());

  // Only the newest message of a uuid is changed: the new one goes to 2 and the old one stays at
  // 0.
  del({"A"});
  EXPECT_EQ(stNew.ptrItlAlm->logic_state(), 2);
  EXPECT_EQ(stOld.ptrItlAlm->logic_state(), 0);
  // Both handles carry uuid A, and the table answers from the newest message of A.
  EXPECT_TRUE(m_objTable.isItlAlmDeleted(stOld));
  EXPECT_TRUE(m_objTable.isItlAlmDeleted(stNew));

  // Release, unlike delete, reaches every entry of the uuid, so the raw uuids of both messages are
  // unlinked.
  release({"A"});
  EXPECT_EQ(byRaw("r1"), nullptr);
  EXPECT_EQ(byRaw("r2"), nullptr);
  EXPECT_EQ(logDifference(m_objCapture.take(), {}), "");
}

TEST_F(ItlAlmTable, FirstEntryIsTheNewestStillStoredAcrossGrowthAndRemoval) {
  // The two messages of A are in domains 1 and 2, so that a full synchronisation of domain 2 can
  // later remove the newer one alone. The fillers are in domain 3 and stay out of the way.
  add({makeItlAlm("A", 1, {"old"})});
  const SIntelliAlmInfo* pOld = byUuid("A");
  // Enough other entries to grow the bucket arrays in between.
  for (int i = 0; i < 500; ++i)
    add({makeItlAlm("F" + std::to_string(i), 3, {"f" + std::to_string(i)})});
  add({makeItlAlm("A", 2, {"new"})});
  const SIntelliAlmInfo* pNew = byUuid("A");
  EXPECT_NE(pNew, pOld);
  for (int i = 500; i < 1000; ++i)
    add({makeItlAlm("F" + std::to_string(i), 3, {"f" + std::to_string(i)})});
  // Growing the table again must not change which message of A comes first.
  EXPECT_EQ(byUuid("A"), pNew);
  breakUuids({"A"});
  EXPECT_EQ(pNew->logic_state(), 3);
  EXPECT_EQ(pOld->logic_state(), 0);

  // An empty synchronisation removes the newer message, and the older one answers for A again. It
  // was never broken, because the break above changed only the newer.
  fullSync(2, {});
  EXPECT_EQ(byUuid("A"), pOld);
  EXPECT_FALSE(m_objTable.isItlAlmBroken(handleOf("A")));
  EXPECT_EQ(logDifference(m_objCapture.take(), {}), "");
}

TEST_F(ItlAlmTable, MixedDomainsInOneAdditionAreLoggedAndStored) {
  // Each record is compared with the one just before it, not with the first: B gives [2,1] and C
  // gives [1,2], though C has the same domain as A. The mismatch is only logged, and all three are
  // stored.
  add({makeItlAlm("A", 1, {"r1"}), makeItlAlm("B", 2, {"r2"}), makeItlAlm("C", 1, {"r3"})});
  EXPECT_EQ(
      logDifference(m_objCapture.take(),
                    {tableError("addItlAlm(): 同一条消息中的告警有不同的域ID[2,1]，检查程序！"),
                     tableError("addItlAlm(): 同一条消息中的告警有不同的域ID[1,2]，检查程序！")}),
      "");
  EXPECT_NE(byUuid("A"), nullptr);
  EXPECT_EQ(byRaw("r2"), byUuid("B"));
  EXPECT_NE(byUuid("C"), nullptr);
}

TEST_F(ItlAlmTable, FullSyncReplacesItsDomainAndStoresCarriedAlarmsAnew) {
  add({makeItlAlm("A", 1, {"r1"}), makeItlAlm("B", 1, {"r2"})});
  add({makeItlAlm("X", 2, {"r9"})});
  const SIntelliAlmInfo* pOldA = byUuid("A");
  const SIntelliAlmInfo* pX = byUuid("X");
  del({"A"});

  // r1 is linked to the old A at this point, yet no refusal is logged: the domain's old entries
  // are gone before the new records are linked.
  fullSync(1, {makeItlAlm("A", 1, {"r1"}, 3), makeItlAlm("C", 1, {"r3"})});
  const SIntelliAlmInfo* pNewA = byUuid("A");
  ASSERT_NE(pNewA, nullptr);
  EXPECT_NE(pNewA, pOldA);
  // The state is the one the message carries; the earlier deletion is not kept.
  EXPECT_FALSE(isItlAlmDeletedByUuid("A"));
  EXPECT_TRUE(m_objTable.isItlAlmBroken(handleOf("A")));
  EXPECT_EQ(byUuid("B"), nullptr);
  EXPECT_EQ(byRaw("r2"), nullptr);
  EXPECT_NE(byUuid("C"), nullptr);
  EXPECT_EQ(byUuid("X"), pX);

  // An empty full synchronisation still has work to do and clears the domain, whereas an empty
  // addition does nothing.
  fullSync(1, {});
  EXPECT_EQ(byUuid("A"), nullptr);
  EXPECT_EQ(byUuid("C"), nullptr);
  EXPECT_EQ(byUuid("X"), pX);
  EXPECT_EQ(logDifference(m_objCapture.take(), {}), "");
}

TEST_F(ItlAlmTable, FullSyncRecordOfAnotherDomainStaysUntilItsOwnDomainIsSynchronised) {
  // The text names the record's own domain first and the synchronised one second, here [2,1]. X is
  // filed under its own domain 2, which is why the next synchronisation of domain 1 leaves it in
  // place.
  fullSync(1, {makeItlAlm("A", 1, {"r1"}), makeItlAlm("X", 2, {"r9"})});
  EXPECT_EQ(logDifference(m_objCapture.take(),
                          {tableError("setItlAlmFullSync(): 告警有不同的域ID[2,1]，检查程序！")}),
            "");
  ASSERT_NE(byUuid("X"), nullptr);
  fullSync(1, {});
  EXPECT_NE(byUuid("X"), nullptr);
  EXPECT_EQ(byUuid("A"), nullptr);
  fullSync(2, {});
  EXPECT_EQ(byUuid("X"), nullptr);
  EXPECT_EQ(logDifference(m_objCapture.take(), {}), "");
}

// Holds up the first record with a given text on its writer's thread, inside the table's
// exclusive lock, until let go.
class CBlockingAppender : public log4cplus::Appender {
 public:
  explicit CBlockingAppender(std::string strText) : m_strText(std::move(strText)) {}
  // log4cplus needs this call in the destructor of the derived class, because it calls the virtual
  // close(), which must still reach this class.
  ~CBlockingAppender() override { destructorImpl(); }
  void close() override {}

  void waitUntilHolding() {
    std::unique_lock<std::mutex> objLock(m_objMutex);
    // The condition also covers the case where the writer is already holding before this wait
    // begins, as well as spurious wakeups.
    m_objChanged.wait(objLock, [this] { return m_bHolding; });
  }
  void letGo() {
    std::lock_guard<std::mutex> objLock(m_objMutex);
    // Stays set, so any later record with the same text passes straight through.
    m_bLetGo = true;
    m_objChanged.notify_all();
  }

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    if (event.getMessage() != m_strText) return;
    std::unique_lock<std::mutex> objLock(m_objMutex);
    m_bHolding = true;
    m_objChanged.notify_all();
    // Waiting gives up m_objMutex, so letGo() can take it, but the writer's thread stays inside
    // the table's call and keeps the table's lock.
    m_objChanged.wait(objLock, [this] { return m_bLetGo; });
  }

 private:
  const std::string m_strText;
  std::mutex m_objMutex;
  std::condition_variable m_objChanged;
  bool m_bHolding = false;  // guarded by m_objMutex
  bool m_bLetGo = false;    // guarded by m_objMutex
};

// While another thread holds the table's exclusive lock, the operations that have nothing to do
// return at once: were one of them to lock, this test would not finish. (Nothing here may log
// meanwhile: the logger holds its appender list while the held record is being written.)
TEST_F(ItlAlmTable, MessagesWithoutUuidsOrRecordsTakeNoLock) {
  // Has to come before the holder starts, since an addition with a record in it needs the lock.
  add({makeItlAlm("A", 1, {"r1"})});
  bool bUsable = false;
  log4cplus::Logger& rLogger = tqx_public::getLogger(bUsable);
  log4cplus::SharedAppenderPtr ptrBlocker(new CBlockingAppender(kDelNotFound));
  rLogger.addAppender(ptrBlocker);
  CBlockingAppender& rBlocker = static_cast<CBlockingAppender&>(*ptrBlocker);
  std::thread objHolder([this] { del({"unknown"}); });
  // Without this wait the calls below could run before the lock is taken, and the test would prove
  // nothing.
  rBlocker.waitUntilHolding();

  // Full synchronisation is left out on purpose of this list, because even an empty one changes
  // the table. The checks here are the non-fatal kind: an early return would destroy a thread that
  // is still joinable, which ends the program.
  tqx_idlfile::SIntelliAlmAdd objEmptyAdd;
  m_objTable.addItlAlm(objEmptyAdd);
  del({});
  breakUuids({});
  release({});
  EXPECT_TRUE(m_objTable.isItlAlmBroken(SFbdItlAlmInfo()));
  EXPECT_TRUE(m_objTable.isItlAlmDeleted(SFbdItlAlmInfo()));

  // The order matters: the logger's appender list is in use until the held record is written, so
  // the appender is removed only after the holder has been let go and joined.
  rBlocker.letGo();
  objHolder.join();
  rLogger.removeAppender(ptrBlocker);
  EXPECT_EQ(logDifference(m_objCapture.take(), {tableError(kDelNotFound)}), "");
  EXPECT_NE(byUuid("A"), nullptr);
  EXPECT_FALSE(isItlAlmDeletedByUuid("A"));
}

// Writers replace, add, delete, break and release intelligent alarms of their own domains while
// readers look them up: every answer must be a message some writer stored for that key.
TEST(ItlAlmTableConcurrency, ReadersSeeOnlyWhatWritersStored) {
  CItlAlmDataMng objTable;
  constexpr int kWriters = 3;
  constexpr int kReaders = 3;
  constexpr int kRounds = 300;
  std::atomic<int> nWritersLeft(kWriters);
  std::vector<std::thread> vecThreads;
  for (int nDomain = 1; nDomain <= kWriters; ++nDomain) {
    // The domain is captured by value because the loop changes it. The table and the counter are
    // captured by reference and outlive the threads, which are all joined below.
    vecThreads.emplace_back([&objTable, &nWritersLeft, nDomain] {
      const std::string strD = std::to_string(nDomain);
      for (int i = 0; i < kRounds; ++i) {
        const std::string strI = std::to_string(i % 4);
        tqx_idlfile::SIntelliAlmAdd objSync = makeItlAlmAdd(
            {makeItlAlm("I" + strD + "a", nDomain, {"raw" + strD + "a", "raw" + strD + "x"})});
        // Clears everything the domain held after the previous round, so the raw uuids added in
        // this round are free again and no link is refused.
        objTable.setItlAlmFullSync(nDomain, objSync);
        tqx_idlfile::SIntelliAlmAdd objAdd = makeItlAlmAdd(
            {makeItlAlm("I" + strD + "b" + strI, nDomain, {"raw" + strD + "b" + strI})});
        objTable.addItlAlm(objAdd);
        tqx_idlfile::SIntelliAlmDel objDel =
            makeUuidMsg<tqx_idlfile::SIntelliAlmDel>({"I" + strD + "a"});
        objTable.delItlAlm(objDel);
        tqx_idlfile::SIntelliAlmBroken objBreak =
            makeUuidMsg<tqx_idlfile::SIntelliAlmBroken>({"I" + strD + "b" + strI});
        objTable.breakItlAlm(objBreak);
        if (i % 3 == 0) {
          tqx_idlfile::SIntelliAlmRelease objRelease =
              makeUuidMsg<tqx_idlfile::SIntelliAlmRelease>({"I" + strD + "b" + strI});
          objTable.releaseItlAlm(objRelease);
        }
      }
      --nWritersLeft;
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    vecThreads.emplace_back([&objTable, &nWritersLeft] {
      while (nWritersLeft.load() > 0) {
        for (int nDomain = 1; nDomain <= kWriters; ++nDomain) {
          const std::string strD = std::to_string(nDomain);
          SFbdItlAlmInfo stByRaw;
          // The writer may replace this alarm at any moment, but the handle owns its message, so
          // the fields can still be read. The state may change meanwhile, so the answer about
          // deletion is asked for and not checked.
          if (objTable.getItlAlmByRawAlm(makeRawAlarm("raw" + strD + "x"), stByRaw) == 0) {
            EXPECT_EQ(stByRaw.getUuidBase64(), "I" + strD + "a");
            EXPECT_EQ(stByRaw.getContent(), "itl I" + strD + "a");
            ASSERT_EQ(stByRaw.getRawAlmUuid().size(), 2u);
            EXPECT_EQ(*stByRaw.getRawAlmUuid()[1], "raw" + strD + "x");
            objTable.isItlAlmDeleted(stByRaw);
          }
          SFbdItlAlmInfo stByUuid;
          // Present only for part of the time: rounds 1, 5, 9 and so on add it, and the next
          // synchronisation removes it. A miss is therefore no failure.
          const std::string strB = "I" + strD + "b1";
          if (objTable.getItlAlmByUuid(strB, stByUuid) == 0) {
            EXPECT_EQ(stByUuid.getUuidBase64(), strB);
            EXPECT_EQ(stByUuid.getDomainId(), nDomain);
            objTable.isItlAlmBroken(stByUuid);
          }
        }
      }
    });
  }
  for (std::thread& objThread : vecThreads) objThread.join();
  // After the last round each domain holds its full-sync alarm, deleted.
  for (int nDomain = 1; nDomain <= kWriters; ++nDomain) {
    SFbdItlAlmInfo stItlAlm;
    // The last round is i = 299. It synchronises, then deletes the "a" alarm, and as 299 % 3 is 2
    // it releases nothing.
    ASSERT_EQ(objTable.getItlAlmByUuid("I" + std::to_string(nDomain) + "a", stItlAlm), 0);
    EXPECT_TRUE(objTable.isItlAlmDeleted(stItlAlm));
    EXPECT_FALSE(objTable.isItlAlmBroken(stItlAlm));
  }
}

}  // namespace
