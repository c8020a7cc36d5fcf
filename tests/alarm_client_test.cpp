// The alarm-client interface: its factory and use count, and that every operation is the operation
// of the same name of its table.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "alarm_client/AlarmDataMng.h"
#include "alarm_client/ItlAlmDataMng.h"
#include "app_fbd/FbdAlarmCltApi.h"
#include "support/Builders.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::logDifference;
using fbd_test::makeAlarmAdd;
using fbd_test::makeItlAlm;
using fbd_test::makeItlAlmAdd;
using fbd_test::makeUuidMsg;
using fbd_test::SExpectedRecord;
using tqx_app::app_fbd::CAlarmDataMng;
using tqx_app::app_fbd::CFbdAlarmCltApi;
using tqx_app::app_fbd::CItlAlmDataMng;
using tqx_app::app_fbd::getFbdAlarmCltApi;
using tqx_app::app_fbd::getFbdAlarmCltApiUseCount;
using tqx_app::app_fbd::SFbdAlarmInfo;
using tqx_app::app_fbd::SFbdItlAlmInfo;

// Key tag and content are derived from the uuid, so a test can tell from a handle alone whether
// its fields belong together: uuid a1 must come with the content "alarm a1".
tqx_idlfile::SAlmInfoToAlmClt makeAlarm(const std::string& strUuid, int nDomainId,
                                        int nLogicState = 0) {
  tqx_idlfile::SAlmInfoToAlmClt objAlm;
  objAlm.set_uuid_base64(strUuid);
  objAlm.set_domain_id(nDomainId);
  objAlm.set_alm_type(1);
  objAlm.set_key_id_tag("station.bay." + strUuid + ".breaker.status");
  objAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nLogicState));
  // Later than any table's start time, so a full synchronisation does not count it as historical.
  objAlm.set_time_stamp(4102444800000LL);
  objAlm.set_content("alarm " + strUuid);
  return objAlm;
}

TEST(AlarmCltFactory, SameInstanceWhileHeldAndUseCountFollowsTheHolders) {
  // Holds only if no earlier test in the process still keeps an instance, because the count covers
  // every holder of the factory's object.
  EXPECT_EQ(getFbdAlarmCltApiUseCount(), 0);
  boost::shared_ptr<CFbdAlarmCltApi> ptrFirst = getFbdAlarmCltApi();
  ASSERT_TRUE(ptrFirst);
  EXPECT_EQ(getFbdAlarmCltApiUseCount(), 1);
  boost::shared_ptr<CFbdAlarmCltApi> ptrSecond = getFbdAlarmCltApi();
  EXPECT_EQ(ptrSecond.get(), ptrFirst.get());
  EXPECT_EQ(getFbdAlarmCltApiUseCount(), 2);
  ptrFirst.reset();
  ptrSecond.reset();
  EXPECT_EQ(getFbdAlarmCltApiUseCount(), 0);
}

// The threads gather at a gate and are let through together, so their factory calls overlap while
// no instance exists. The results keep the instance alive until the count is checked.
TEST(AlarmCltFactory, RacingThreadsWithNoInstanceAliveGetOneInstance) {
  constexpr int kThreads = 8;
  // Sized before any thread starts: each thread writes its own element, so the vector needs no
  // lock and never reallocates under a writer.
  std::vector<boost::shared_ptr<CFbdAlarmCltApi>> vecResults(kThreads);
  std::mutex objMutex;
  std::condition_variable objGo;
  int nReady = 0;
  bool bGo = false;
  std::vector<std::thread> vecThreads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing i; the other locals are
    // captured by reference and outlive the threads, which are joined below.
    vecThreads.emplace_back([&, i] {
      {
        std::unique_lock<std::mutex> objLock(objMutex);
        ++nReady;
        // One condition variable serves two conditions, so everyone is woken: a single
        // notification could reach another worker, whose bGo is still false, and leave the main
        // thread asleep.
        objGo.notify_all();
        objGo.wait(objLock, [&] { return bGo; });
      }
      // Called after the inner block has released objMutex; under the lock the factory calls would
      // run one after another and there would be no race to test.
      vecResults[i] = getFbdAlarmCltApi();
    });
  }
  {
    std::unique_lock<std::mutex> objLock(objMutex);
    objGo.wait(objLock, [&] { return nReady == kThreads; });
    // Set while holding the mutex, so no worker can miss it between testing its predicate and
    // going to sleep.
    bGo = true;
    objGo.notify_all();
  }
  for (std::thread& objThread : vecThreads) objThread.join();
  // Checked first, since eight null results would also be equal to one another and pass the
  // comparison below.
  ASSERT_TRUE(vecResults[0]);
  for (const auto& ptrResult : vecResults) EXPECT_EQ(ptrResult.get(), vecResults[0].get());
  EXPECT_EQ(getFbdAlarmCltApiUseCount(), kThreads);
}

// The kept handles are declared outside the inner scope, whose end drops the last client pointer.
// They then serve twice: as arguments to a new client that has never seen their uuids, and as
// proof that their messages outlive the old one.
TEST(AlarmCltFactory, AfterTheLastReleaseANewEmptyInstanceAndKeptHandlesStayReadable) {
  SFbdAlarmInfo stKeptAlarm;
  SFbdItlAlmInfo stKeptItlAlm;
  {
    boost::shared_ptr<CFbdAlarmCltApi> ptrClient = getFbdAlarmCltApi();
    ASSERT_TRUE(ptrClient);
    tqx_idlfile::SAlmCltAddAlm objAlarms = makeAlarmAdd({makeAlarm("a1", 1)});
    ptrClient->setAlarmFullSync(1, objAlarms);
    tqx_idlfile::SIntelliAlmAdd objItlAlms = makeItlAlmAdd({makeItlAlm("I1", 1, {"a1"})});
    ptrClient->setItlAlmFullSync(1, objItlAlms);
    ASSERT_EQ(ptrClient->getLastAlarm(stKeptAlarm), 0);
    ASSERT_EQ(ptrClient->getItlAlmByRawAlm(stKeptAlarm, stKeptItlAlm), 0);
    EXPECT_FALSE(ptrClient->isAlarmDeleted(stKeptAlarm));
    EXPECT_FALSE(ptrClient->isItlAlmBroken(stKeptItlAlm));
  }
  // Shows that the first instance is really gone; with a holder left, the next factory call would
  // return the old, filled tables.
  EXPECT_EQ(getFbdAlarmCltApiUseCount(), 0);

  boost::shared_ptr<CFbdAlarmCltApi> ptrNew = getFbdAlarmCltApi();
  ASSERT_TRUE(ptrNew);
  fbd_test::CLogCapture objCapture;
  SFbdAlarmInfo stLast;
  EXPECT_EQ(ptrNew->getLastAlarm(stLast), 1);
  EXPECT_FALSE(stLast.isValid());
  EXPECT_EQ(logDifference(objCapture, {{log4cplus::INFO_LOG_LEVEL,
                                        "getLastAlarm(): 当前没有任何告警，返回失败"}}),
            "");
  std::vector<SFbdAlarmInfo> vecAfter;
  // An empty table is a failure for getLastAlarm, which returns 1, but not for getAlarmsAfter,
  // which returns 0 with an empty list.
  EXPECT_EQ(ptrNew->getAlarmsAfter(SFbdAlarmInfo(), vecAfter, stLast), 0);
  EXPECT_TRUE(vecAfter.empty());
  // These answers were false with the first client. The new tables do not hold the uuids, and an
  // unknown uuid counts as deleted and, for an intelligent alarm, also as broken.
  EXPECT_TRUE(ptrNew->isAlarmDeleted(stKeptAlarm));
  EXPECT_TRUE(ptrNew->isItlAlmBroken(stKeptItlAlm));
  EXPECT_TRUE(ptrNew->isItlAlmDeleted(stKeptItlAlm));
  SFbdItlAlmInfo stItlAlm;
  // The handle still carries uuid a1, but the link from a1 to I1 went with the old table.
  EXPECT_EQ(ptrNew->getItlAlmByRawAlm(stKeptAlarm, stItlAlm), 1);
  EXPECT_EQ(stKeptAlarm.getContent(), "alarm a1");
  EXPECT_EQ(stKeptItlAlm.getContent(), "itl I1");
}

// Both ignored messages would show if they were applied: the add would bring a third alarm, and
// the release would make the lookup of I1 return 1.
TEST(AlarmCltFacade, IgnoreAlarmMsgChangesNothing) {
  boost::shared_ptr<CFbdAlarmCltApi> ptrClient = getFbdAlarmCltApi();
  ASSERT_TRUE(ptrClient);
  tqx_idlfile::SAlmCltAddAlm objAlarms = makeAlarmAdd({makeAlarm("a1", 1), makeAlarm("a2", 1)});
  ptrClient->addAlarm(objAlarms);
  tqx_idlfile::SIntelliAlmAdd objItlAlms = makeItlAlmAdd({makeItlAlm("I1", 1, {"a1"})});
  ptrClient->addItlAlm(objItlAlms);

  fbd_test::CLogCapture objCapture;
  tqx_idlfile::SAlmCltAddAlm objIgnoredAdd = makeAlarmAdd({makeAlarm("a3", 1)});
  tqx_idlfile::SIntelliAlmRelease objIgnoredRelease =
      makeUuidMsg<tqx_idlfile::SIntelliAlmRelease>({"I1"});
  // A real add takes the records out and leaves the list empty, so unchanged bytes also prove that
  // nothing was taken from the message.
  const std::string strAddBefore = objIgnoredAdd.SerializeAsString();
  const std::string strReleaseBefore = objIgnoredRelease.SerializeAsString();
  ptrClient->ignoreAlarmMsg(objIgnoredAdd);
  ptrClient->ignoreAlarmMsg(objIgnoredRelease);
  EXPECT_EQ(objIgnoredAdd.SerializeAsString(), strAddBefore);
  EXPECT_EQ(objIgnoredRelease.SerializeAsString(), strReleaseBefore);

  std::vector<SFbdAlarmInfo> vecAlarms;
  SFbdAlarmInfo stLast;
  // A null handle as the starting point asks for all alarms, here a1 and a2.
  ptrClient->getAlarmsAfter(SFbdAlarmInfo(), vecAlarms, stLast);
  ASSERT_EQ(vecAlarms.size(), 2u);
  EXPECT_EQ(stLast.getUuidBase64(), "a2");
  SFbdItlAlmInfo stItlAlm;
  EXPECT_EQ(ptrClient->getItlAlmByUuid("I1", stItlAlm), 0);
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

// The facade next to two tables of its own, fed the same messages: after every message each query
// must give what the table of the same name gives, with the same log records.
class AlarmCltForwarding : public ::testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so no test runs on a null
  // client or an uninitialized table.
  void SetUp() override {
    ASSERT_TRUE(m_ptrClient);
    ASSERT_EQ(m_objAlarms.initialize(), 0);
    ASSERT_EQ(m_objItlAlms.initialize(), 0);
  }

  // Applies a copy of objMsg to each side; both must leave their copy alike and log alike.
  template <class TMsg, class FClient, class FTwin>
  void feed(const TMsg& objMsg, FClient fnClient, FTwin fnTwin) {
    // Each side needs its own copy because add and full-sync operations empty the message; with a
    // shared one the second side would receive no records.
    TMsg objForClient = objMsg;
    TMsg objForTwin = objMsg;
    fnClient(*m_ptrClient, objForClient);
    // The client's records must be drained before the twin runs, or they would be counted among
    // the twin's. They then become the expected log of the twin.
    const std::vector<SExpectedRecord> vecClientLog = takeLog();
    fnTwin(objForTwin);
    EXPECT_EQ(logDifference(m_objCapture.take(), vecClientLog), "");
    EXPECT_EQ(objForClient.SerializeAsString(), objForTwin.SerializeAsString());
    // The queries can log too, for instance on a null raw-alarm handle, so their records are
    // drained and compared in the same way as those of the operation.
    const std::vector<std::string> vecClient = answers(true);
    const std::vector<SExpectedRecord> vecClientQueryLog = takeLog();
    EXPECT_EQ(vecClient, answers(false));
    EXPECT_EQ(logDifference(m_objCapture.take(), vecClientQueryLog), "");
  }

  // Every query, for every uuid that the messages of the test use and for a null handle.
  std::vector<std::string> answers(bool bClient) {
    CFbdAlarmCltApi& rClient = *m_ptrClient;
    std::vector<std::string> vecOut;
    // Turns one answer into a text such as "getAlarmByUuid=0 a1", so a mismatch names the query.
    // The long parameter takes both int codes and bool answers, the latter as 0 or 1.
    auto note = [&vecOut](const char* szWhat, long nResult, const std::string& strDetail) {
      vecOut.push_back(std::string(szWhat) + "=" + std::to_string(nResult) + " " + strDetail);
    };
    SFbdAlarmInfo stLast;
    note("getLastAlarm", bClient ? rClient.getLastAlarm(stLast) : m_objAlarms.getLastAlarm(stLast),
         stLast.getUuidBase64());
    // Each text is tried as a raw-alarm uuid and as an intelligent-alarm uuid. One that belongs to
    // the other kind, such as a1 in getItlAlmByUuid, fails there, which brings the failure answers
    // into the comparison.
    for (const char* szUuid : {"", "a1", "a2", "a3", "a4", "I1", "I2", "I3", "I4"}) {
      const std::string strUuid(szUuid);
      SFbdAlarmInfo stAlarm;
      note("getAlarmByUuid",
           bClient ? rClient.getAlarmByUuid(strUuid, stAlarm)
                   : m_objAlarms.getAlarmByUuid(strUuid, stAlarm),
           stAlarm.getUuidBase64());
      std::vector<SFbdAlarmInfo> vecAfter;
      const int nAfter = bClient ? rClient.getAlarmsAfter(stAlarm, vecAfter, stLast)
                                 : m_objAlarms.getAlarmsAfter(stAlarm, vecAfter, stLast);
      // The newest uuid stands before the colon and the listed alarms follow in the order
      // returned, as in "a4: a3 a4", so a difference in order counts as a mismatch.
      std::string strAfter = stLast.getUuidBase64() + ":";
      for (const SFbdAlarmInfo& stAfter : vecAfter) strAfter += " " + stAfter.getUuidBase64();
      note("getAlarmsAfter", nAfter, strAfter);
      note("isAlarmReturned",
           bClient ? rClient.isAlarmReturned(stAlarm) : m_objAlarms.isAlarmReturned(stAlarm), "");
      note("isAlarmConfirmed",
           bClient ? rClient.isAlarmConfirmed(stAlarm) : m_objAlarms.isAlarmConfirmed(stAlarm), "");
      note("isAlarmDeleted",
           bClient ? rClient.isAlarmDeleted(stAlarm) : m_objAlarms.isAlarmDeleted(stAlarm), "");
      SFbdItlAlmInfo stItlAlm;
      note("getItlAlmByRawAlm",
           bClient ? rClient.getItlAlmByRawAlm(stAlarm, stItlAlm)
                   : m_objItlAlms.getItlAlmByRawAlm(stAlarm, stItlAlm),
           stItlAlm.getUuidBase64());
      // Overwrites the handle from the raw-alarm lookup, so the two state queries below use this
      // result. When the lookup fails the handle is null, and both must then answer true.
      note("getItlAlmByUuid",
           bClient ? rClient.getItlAlmByUuid(strUuid, stItlAlm)
                   : m_objItlAlms.getItlAlmByUuid(strUuid, stItlAlm),
           stItlAlm.getUuidBase64());
      note("isItlAlmBroken",
           bClient ? rClient.isItlAlmBroken(stItlAlm) : m_objItlAlms.isItlAlmBroken(stItlAlm), "");
      note("isItlAlmDeleted",
           bClient ? rClient.isItlAlmDeleted(stItlAlm) : m_objItlAlms.isItlAlmDeleted(stItlAlm),
           "");
    }
    return vecOut;
  }

  // The records logged since the last call, as the records the table must write alike: same
  // level, text, file and function.
  std::vector<SExpectedRecord> takeLog() {
    // File and function are kept besides level and text, so a facade that logged the same words
    // from its own source would not match the table.
    std::vector<SExpectedRecord> vecLog;
    for (const fbd_test::SCapturedRecord& stRecord : m_objCapture.take()) {
      vecLog.push_back({stRecord.nLevel, stRecord.strText, stRecord.strFile, stRecord.strFunction});
    }
    return vecLog;
  }

  // Members are built in this order and destroyed in reverse, so the log capture starts after the
  // client and the tables exist and ends before they go.
  boost::shared_ptr<CFbdAlarmCltApi> m_ptrClient = getFbdAlarmCltApi();
  CAlarmDataMng m_objAlarms;
  CItlAlmDataMng m_objItlAlms;
  fbd_test::CLogCapture m_objCapture;
};

// The messages build on one another, so their order matters: later ones refer to alarms and links
// that earlier ones stored, marked or removed.
TEST_F(AlarmCltForwarding, EveryOperationGivesItsTablesResult) {
  using namespace tqx_idlfile;
  // Alarm a3 carries domain 2 in a synchronisation of domain 1, so the handling of a foreign
  // domain is compared as well.
  feed(
      makeAlarmAdd({makeAlarm("a1", 1), makeAlarm("a2", 1, 1), makeAlarm("a3", 2)}),
      [](CFbdAlarmCltApi& rClient, SAlmCltAddAlm& objMsg) { rClient.setAlarmFullSync(1, objMsg); },
      [this](SAlmCltAddAlm& objMsg) { m_objAlarms.setAlarmFullSync(1, objMsg); });
  // Alarm a1 is already stored, so this message mixes a new alarm with a repeated one.
  feed(
      makeAlarmAdd({makeAlarm("a4", 1, 2), makeAlarm("a1", 1)}),
      [](CFbdAlarmCltApi& rClient, SAlmCltAddAlm& objMsg) { rClient.addAlarm(objMsg); },
      [this](SAlmCltAddAlm& objMsg) { m_objAlarms.addAlarm(objMsg); });
  feed(
      makeUuidMsg<SAlmCltCfmAlm>({"a1", "x"}),
      [](CFbdAlarmCltApi& rClient, SAlmCltCfmAlm& objMsg) { rClient.cfmAlarm(objMsg); },
      [this](SAlmCltCfmAlm& objMsg) { m_objAlarms.cfmAlarm(objMsg); });
  feed(
      makeUuidMsg<SAlmCltDelAlm>({"a2", "y"}),
      [](CFbdAlarmCltApi& rClient, SAlmCltDelAlm& objMsg) { rClient.delAlarm(objMsg); },
      [this](SAlmCltDelAlm& objMsg) { m_objAlarms.delAlarm(objMsg); });
  feed(
      makeUuidMsg<SAlmCltReleaseAlm>({"a3"}),
      [](CFbdAlarmCltApi& rClient, SAlmCltReleaseAlm& objMsg) { rClient.releaseAlarm(objMsg); },
      [this](SAlmCltReleaseAlm& objMsg) { m_objAlarms.releaseAlarm(objMsg); });
  // I2 belongs to domain 2, so it is logged but still stored, under its own domain. Afterwards a1
  // and a2 lead to I1, and a4 leads to I2.
  feed(
      makeItlAlmAdd({makeItlAlm("I1", 1, {"a1", "a2"}), makeItlAlm("I2", 2, {"a4"})}),
      [](CFbdAlarmCltApi& rClient, SIntelliAlmAdd& objMsg) {
        rClient.setItlAlmFullSync(1, objMsg);
      },
      [this](SIntelliAlmAdd& objMsg) { m_objItlAlms.setItlAlmFullSync(1, objMsg); });
  // I3 names only a1, which already leads to I1, so that link is refused and I3 is not stored. I4
  // is linked to a3 although a3 was released above, since a link does not need the raw alarm in
  // the alarm table.
  feed(
      makeItlAlmAdd({makeItlAlm("I3", 1, {"a1"}), makeItlAlm("I4", 1, {"a3"})}),
      [](CFbdAlarmCltApi& rClient, SIntelliAlmAdd& objMsg) { rClient.addItlAlm(objMsg); },
      [this](SIntelliAlmAdd& objMsg) { m_objItlAlms.addItlAlm(objMsg); });
  // Marks I1 deleted but keeps its entries, so lookups still find it while isItlAlmDeleted turns
  // true; the unknown z is only logged.
  feed(
      makeUuidMsg<SIntelliAlmDel>({"I1", "z"}),
      [](CFbdAlarmCltApi& rClient, SIntelliAlmDel& objMsg) { rClient.delItlAlm(objMsg); },
      [this](SIntelliAlmDel& objMsg) { m_objItlAlms.delItlAlm(objMsg); });
  feed(
      makeUuidMsg<SIntelliAlmBroken>({"I4", "w"}),
      [](CFbdAlarmCltApi& rClient, SIntelliAlmBroken& objMsg) { rClient.breakItlAlm(objMsg); },
      [this](SIntelliAlmBroken& objMsg) { m_objItlAlms.breakItlAlm(objMsg); });
  // Removes the entry of a4, unlike the two marks above: the lookup of I2 now fails, and the state
  // queries run on a null handle.
  feed(
      makeUuidMsg<SIntelliAlmRelease>({"I2"}),
      [](CFbdAlarmCltApi& rClient, SIntelliAlmRelease& objMsg) { rClient.releaseItlAlm(objMsg); },
      [this](SIntelliAlmRelease& objMsg) { m_objItlAlms.releaseItlAlm(objMsg); });
}

TEST_F(AlarmCltForwarding, RawAlarmLookupWithANullHandleLogsThroughTheTable) {
  // The expected record names the table's source file, which shows that the facade passes the null
  // handle on instead of rejecting it itself.
  SFbdItlAlmInfo stItlAlm;
  EXPECT_EQ(m_ptrClient->getItlAlmByRawAlm(SFbdAlarmInfo(), stItlAlm), 1);
  EXPECT_FALSE(stItlAlm.isValid());
  EXPECT_EQ(logDifference(m_objCapture, {{log4cplus::ERROR_LOG_LEVEL,
                                          "getItlAlmByRawAlm(): 输入参数 stRawAlm 无效，返回失败",
                                          "alarm_client/ItlAlmDataMng.cpp"}}),
            "");
}

// Alarm and intelligent-alarm work on several threads through one instance: readers may see only
// what some writer stored.
TEST(AlarmCltConcurrency, AlarmAndItlAlmOperationsFromSeveralThreads) {
  boost::shared_ptr<CFbdAlarmCltApi> ptrClient = getFbdAlarmCltApi();
  ASSERT_TRUE(ptrClient);
  constexpr int kRounds = 200;
  // Starts at the full number of writers, so a reader that runs before them does not leave at
  // once. Each writer counts down as its last step, and the readers stop at zero.
  std::atomic<int> nWritersLeft(2);
  std::vector<std::thread> vecThreads;
  vecThreads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Rounds cycle through a0 to a7. Because 8 is a multiple of 4, an alarm gets the same logic
      // state in every round: a5 is added with state 1 at i = 5 and again at i = 13.
      const std::string strUuid = "a" + std::to_string(i % 8);
      tqx_idlfile::SAlmCltAddAlm objAdd = makeAlarmAdd({makeAlarm(strUuid, 1, i % 4)});
      ptrClient->addAlarm(objAdd);
      tqx_idlfile::SAlmCltCfmAlm objCfm = makeUuidMsg<tqx_idlfile::SAlmCltCfmAlm>({strUuid});
      objCfm.add_time_stamp(0);
      objCfm.add_key_id_tag("");
      ptrClient->cfmAlarm(objCfm);
      tqx_idlfile::SAlmCltDelAlm objDel = makeUuidMsg<tqx_idlfile::SAlmCltDelAlm>({strUuid});
      ptrClient->delAlarm(objDel);
      // Released every third round only, so in the other rounds the deleted alarm stays and its
      // next add meets it. As 3 and 8 share no factor, each of the eight uuids gets its turn.
      if (i % 3 == 0) {
        tqx_idlfile::SAlmCltReleaseAlm objRelease =
            makeUuidMsg<tqx_idlfile::SAlmCltReleaseAlm>({strUuid});
        ptrClient->releaseAlarm(objRelease);
      }
      if (i % 50 == 0) {
        tqx_idlfile::SAlmCltAddAlm objSync = makeAlarmAdd({makeAlarm("a0", 1)});
        ptrClient->setAlarmFullSync(1, objSync);
      }
    }
    --nWritersLeft;
  });
  vecThreads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Each message names a single raw alarm, on which the readers' size check relies. I1 is
      // built with a1 at i = 1 and with a5 at i = 5.
      const std::string strItl = "I" + std::to_string(i % 4);
      tqx_idlfile::SIntelliAlmAdd objAdd =
          makeItlAlmAdd({makeItlAlm(strItl, 1, {"a" + std::to_string(i % 8)})});
      ptrClient->addItlAlm(objAdd);
      tqx_idlfile::SIntelliAlmBroken objBreak =
          makeUuidMsg<tqx_idlfile::SIntelliAlmBroken>({strItl});
      ptrClient->breakItlAlm(objBreak);
      tqx_idlfile::SIntelliAlmDel objDel = makeUuidMsg<tqx_idlfile::SIntelliAlmDel>({strItl});
      ptrClient->delItlAlm(objDel);
      tqx_idlfile::SIntelliAlmRelease objRelease =
          makeUuidMsg<tqx_idlfile::SIntelliAlmRelease>({strItl});
      // Even rounds are those of I0 and I2, whose links go at once. I1 and I3 are never released,
      // so at i = 9 the add of I1 finds a1 already linked and is refused.
      if (i % 2 == 0) ptrClient->releaseItlAlm(objRelease);
    }
    --nWritersLeft;
  });
  for (int r = 0; r < 2; ++r) {
    vecThreads.emplace_back([&] {
      // Null at first, so the first pass asks for everything; later passes continue from the
      // newest alarm of the pass before.
      SFbdAlarmInfo stLastSeen;
      while (nWritersLeft.load() > 0) {
        std::vector<SFbdAlarmInfo> vecAfter;
        SFbdAlarmInfo stNewest;
        // Must succeed even when the alarm writer has meanwhile released the alarm that stLastSeen
        // refers to.
        EXPECT_EQ(ptrClient->getAlarmsAfter(stLastSeen, vecAfter, stNewest), 0);
        for (const SFbdAlarmInfo& stAlarm : vecAfter) {
          EXPECT_EQ(stAlarm.getContent(), "alarm " + stAlarm.getUuidBase64());
          // The answers depend on how the threads interleave, so none is expected; the calls make
          // state reads meet the writers' changes.
          ptrClient->isAlarmConfirmed(stAlarm);
          ptrClient->isAlarmDeleted(stAlarm);
          stAlarm.getAlarmStyle();
          SFbdItlAlmInfo stItlAlm;
          // A result of 1 is normal here: the link may not exist yet or may just have been
          // released.
          if (ptrClient->getItlAlmByRawAlm(stAlarm, stItlAlm) == 0) {
            // Guards the index on the next line. A failure leaves only this thread's lambda, so
            // the other threads still run to their end.
            ASSERT_EQ(stItlAlm.getRawAlmUuid().size(), 1u);
            EXPECT_EQ(*stItlAlm.getRawAlmUuid()[0], stAlarm.getUuidBase64());
            ptrClient->isItlAlmBroken(stItlAlm);
          }
        }
        stLastSeen = stNewest;
      }
    });
  }
  // The lambdas use the client and the counter by reference, so all threads must end before these
  // locals do.
  for (std::thread& objThread : vecThreads) objThread.join();
}

}  // namespace
