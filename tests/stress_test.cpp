// Every interface used from many threads at once. The work is bounded by rounds, not by time;
// readers assert only what writers could have produced, and the end state is checked once all
// threads have joined. Meant for the tsan build (no report may appear); APP_FBD_STRESS_ROUNDS
// makes a run longer.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "alarm_server_api/AlmApiControl.h"
#include "app_fbd/FbdAlarmCltApi.h"
#include "app_fbd/FbdAlarmSrcApi.h"
#include "app_fbd/FbdDiagDataApi.h"
#include "app_fbd/FbdPointSubApi.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "dp_chg_data_api/DpcdaControl.h"
#include "os_api/OsControl.h"
#include "support/DiagStoreFixture.h"
#include "support/LogCapture.h"
#include "support/QuietConsoleLog.h"
#include "support/RunningApp.h"

namespace {

using tqx_app::app_fbd::CFbdPointSubApi;

constexpr int kThreads = 12;
constexpr int kSharedPoints = 16;

long roundsPerThread() {
  const char* szRounds = std::getenv("APP_FBD_STRESS_ROUNDS");
  return 500 * (szRounds != nullptr ? std::max(1L, std::atol(szRounds)) : 1L);
}

// Holds every thread at the start line until all are there, so the work overlaps.
class CStartLine {
 public:
  explicit CStartLine(int nThreads) : m_nWaiting(nThreads) {}
  void arriveAndWait() {
    std::unique_lock<std::mutex> objLock(m_objMutex);
    if (--m_nWaiting == 0) m_objAllThere.notify_all();
    m_objAllThere.wait(objLock, [this] { return m_nWaiting == 0; });
  }

 private:
  std::mutex m_objMutex;
  std::condition_variable m_objAllThere;
  int m_nWaiting;  // guarded by m_objMutex
};

// A value names the point, the writer and the writer's sequence number, so a reader can tell
// whether some writer could have stored it.
double encodeValue(int nPoint, int nThread, long nSeq) {
  return static_cast<double>(nPoint) * 1e9 + nThread * 1e7 + static_cast<double>(nSeq);
}

std::string sharedKey(int nPoint) { return "st.dev.p" + std::to_string(nPoint); }

class StressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_objApp.ready());
    tqx_service::almapi_control::resetAlmApiControl();
    tqx_service::almapi_control::clearDeliveredAlarms();
  }

  fbd_test::CRunningApp m_objApp{"fbd_stress", 5, 17};
};

// What the threads share: the progress each writer has announced, the alarms the service took.
struct SShared {
  std::atomic<long> arrAnnounced[kThreads] = {};  // the last sequence a writer is about to store
  std::atomic<long> arrAlarmsAnnounced[kThreads] = {};  // the last round whose alarm is added
  std::atomic<long> arrValuesAnnounced[kThreads] = {};  // the last round whose value is stored
  std::atomic<long> nOperations{0};
  std::mutex objAcceptedMutex;
  std::multiset<std::string> setAccepted;  // guarded by objAcceptedMutex
};

// A reader's check of one shared point: fresh or stale (0.0, 4), or a value that the writer it
// names had announced before the read, with that writer's status.
void expectPossibleValue(int nPoint, int nResult, double dValue, int nStatus,
                         const SShared& stShared) {
  ASSERT_EQ(nResult, 0) << sharedKey(nPoint) << " is subscribed by every thread";
  if (dValue == 0.0 && nStatus == 4) return;
  ASSERT_GE(nStatus, 0);
  ASSERT_LT(nStatus, kThreads);
  const double dRest = dValue - static_cast<double>(nPoint) * 1e9 - nStatus * 1e7;
  ASSERT_GE(dRest, 0.0) << "value " << dValue << " was not written for " << sharedKey(nPoint);
  ASSERT_LE(dRest, static_cast<double>(stShared.arrAnnounced[nStatus].load()))
      << "value " << dValue << " of writer " << nStatus << " not yet announced";
}

void pointWork(int nThread, long nRound, SShared& stShared) {
  boost::shared_ptr<CFbdPointSubApi> ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
  ASSERT_TRUE(ptrPointSub);
  ASSERT_GE(tqx_app::app_fbd::getFbdPointSubApiUseCount(), 2);
  const int nPoint = static_cast<int>((nRound + nThread) % kSharedPoints);
  const std::string strKey = sharedKey(nPoint);

  // A private point subscribed twice and released twice: the count must hold across threads.
  const std::string strOwn = "own" + std::to_string(nThread);
  ptrPointSub->subscribePnt(strOwn, "dev", "p");
  ptrPointSub->subscribePnt(strOwn, "dev", "p");
  ptrPointSub->setPntValAndSta(strOwn + ".dev.p", nRound, nThread);
  ptrPointSub->unsubscribePnt(strOwn, "dev", "p");
  double dOwn = -1.0;
  int nOwnStatus = -1;
  ASSERT_EQ(ptrPointSub->getPntValAndSta(strOwn + ".dev.p", dOwn, nOwnStatus), 0);
  ASSERT_TRUE((dOwn == nRound && nOwnStatus == nThread) || (dOwn == 0.0 && nOwnStatus == 4));
  ptrPointSub->unsubscribePnt(strOwn, "dev", "p");
  ASSERT_EQ(ptrPointSub->getPntValAndSta(strOwn + ".dev.p", dOwn, nOwnStatus), 1);

  // Shared points: store after announcing, read and judge, now and then in a batch or a sweep.
  stShared.arrAnnounced[nThread].store(nRound);
  if (nRound % 3 == 0) {
    std::vector<std::string> vecKeys = {strKey, sharedKey((nPoint + 1) % kSharedPoints), "nope"};
    std::vector<double> vecValues = {encodeValue(nPoint, nThread, nRound),
                                     encodeValue((nPoint + 1) % kSharedPoints, nThread, nRound),
                                     1.0};
    ASSERT_EQ(ptrPointSub->batchSetPntValAndSta(vecKeys, vecValues, {nThread, nThread, nThread}),
              0);
  } else {
    ptrPointSub->setPntValAndSta(strKey, encodeValue(nPoint, nThread, nRound), nThread);
  }
  if (nRound % 7 == 0) ptrPointSub->checkPntTimeout();
  for (int nOther = 0; nOther < 3; ++nOther) {
    const int nRead = (nPoint + nOther * 5) % kSharedPoints;
    double dValue = -1.0;
    int nStatus = -1;
    const int nResult = ptrPointSub->getPntValAndSta(sharedKey(nRead), dValue, nStatus);
    expectPossibleValue(nRead, nResult, dValue, nStatus, stShared);
  }
  ptrPointSub->invokeDataProc(nRound % 2 == 0, nThread);
  stShared.nOperations += 14;
}

void alarmSourceWork(int nThread, long nRound, SShared& stShared) {
  // Held for this round only: the instance comes and goes while other threads use it.
  boost::shared_ptr<tqx_app::app_fbd::CFbdAlarmSrcApi> ptrAlarmSrc =
      tqx_app::app_fbd::getFbdAlarmSrcApi();
  ASSERT_TRUE(ptrAlarmSrc);
  tqx_idlfile::SAppAddAlm stAlarm;
  stAlarm.set_key_id_tag("st.dev.p" + std::to_string(nThread));
  stAlarm.set_content("t" + std::to_string(nThread) + "-" + std::to_string(nRound));
  if (ptrAlarmSrc->addAlarm(stAlarm)) {
    std::lock_guard<std::mutex> objLock(stShared.objAcceptedMutex);
    stShared.setAccepted.insert(stAlarm.content());
  }
  stShared.nOperations += 2;
}

std::string alarmUuid(int nThread, long nRound) {
  return "t" + std::to_string(nThread) + "-" + std::to_string(nRound);
}

tqx_idlfile::SAlmInfoToAlmClt alarmRecord(const std::string& strUuid, int nDomainId, int nState,
                                          const std::string& strKeyIdTag) {
  tqx_idlfile::SAlmInfoToAlmClt stAlm;
  stAlm.set_uuid_base64(strUuid);
  stAlm.set_domain_id(nDomainId);
  stAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(nState));
  stAlm.set_key_id_tag(strKeyIdTag);
  stAlm.set_alm_type(1);
  stAlm.set_time_stamp(std::numeric_limits<int64_t>::max());  // never historical
  return stAlm;
}

template <class TMsg>
TMsg uuidMessage(const std::string& strUuid) {
  TMsg stMsg;
  stMsg.add_uuid_base64(strUuid);
  return stMsg;
}

// Each thread adds, confirms, delete-marks and releases alarms of its own, and intelligent alarms
// over them; thread 0 also synchronises domain 2. Every thread reads what all of them wrote: a
// listed alarm must be one some thread had announced, in a state that thread could have given it,
// in its thread's order; an intelligent alarm found for it must be the one made over it.
void alarmClientWork(int nThread, long nRound, SShared& stShared) {
  boost::shared_ptr<tqx_app::app_fbd::CFbdAlarmCltApi> ptrClient =
      tqx_app::app_fbd::getFbdAlarmCltApi();
  ASSERT_TRUE(ptrClient);
  stShared.arrAlarmsAnnounced[nThread].store(nRound);
  tqx_idlfile::SAlmCltAddAlm stAdd;
  *stAdd.add_alm_info() = alarmRecord(alarmUuid(nThread, nRound), 1, nRound % 2 == 0 ? 0 : 2,
                                      "k" + std::to_string(nThread % 3));
  ptrClient->addAlarm(stAdd);
  tqx_idlfile::SIntelliAlmAdd stItl;
  tqx_idlfile::SIntelliAlmInfo& rItl = *stItl.add_alm_info();
  rItl.set_uuid_base64("i" + alarmUuid(nThread, nRound));
  rItl.set_domain_id(1);
  rItl.add_raw_alm_uuid(alarmUuid(nThread, nRound));
  ptrClient->addItlAlm(stItl);
  if (nRound > 1) {
    auto stCfm = uuidMessage<tqx_idlfile::SAlmCltCfmAlm>(alarmUuid(nThread, nRound - 1));
    stCfm.add_time_stamp(0);
    stCfm.add_key_id_tag("k");
    ptrClient->cfmAlarm(stCfm);
    auto stBreak =
        uuidMessage<tqx_idlfile::SIntelliAlmBroken>("i" + alarmUuid(nThread, nRound - 1));
    ptrClient->breakItlAlm(stBreak);
  }
  if (nRound > 2) {
    auto stDel = uuidMessage<tqx_idlfile::SAlmCltDelAlm>(alarmUuid(nThread, nRound - 2));
    ptrClient->delAlarm(stDel);
  }
  if (nRound > 3) {
    auto stRelease = uuidMessage<tqx_idlfile::SAlmCltReleaseAlm>(alarmUuid(nThread, nRound - 3));
    ptrClient->releaseAlarm(stRelease);
    auto stItlRelease =
        uuidMessage<tqx_idlfile::SIntelliAlmRelease>("i" + alarmUuid(nThread, nRound - 3));
    ptrClient->releaseItlAlm(stItlRelease);
  }
  if (nThread == 0 && nRound % 10 == 0) {
    tqx_idlfile::SAlmCltAddAlm stSync;
    *stSync.add_alm_info() = alarmRecord("fs-a", 2, 1, "fs");
    *stSync.add_alm_info() = alarmRecord("fs-b", 2, 1, "fs");
    ptrClient->setAlarmFullSync(2, stSync);
  }

  std::vector<tqx_app::app_fbd::SFbdAlarmInfo> vecAlarms;
  tqx_app::app_fbd::SFbdAlarmInfo stNewest;
  ASSERT_EQ(ptrClient->getAlarmsAfter(tqx_app::app_fbd::SFbdAlarmInfo(), vecAlarms, stNewest), 0);
  std::map<int, long> mapLastRound;
  for (const auto& stAlarm : vecAlarms) {
    const std::string& strUuid = stAlarm.getUuidBase64();
    // The logic state changes under the writers' feet: read only through the handle and the
    // client, which read it race-free.
    const tqx_app::app_fbd::EnFbdAlarmStyle enStyle = stAlarm.getAlarmStyle();
    if (strUuid == "fs-a" || strUuid == "fs-b") {
      ASSERT_EQ(enStyle, tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM);
      ASSERT_TRUE(ptrClient->isAlarmConfirmed(stAlarm));
      continue;
    }
    int nWriter = -1;
    long nWritten = -1;
    ASSERT_EQ(std::sscanf(strUuid.c_str(), "t%d-%ld", &nWriter, &nWritten), 2) << strUuid;
    ASSERT_TRUE(nWriter >= 0 && nWriter < kThreads);
    ASSERT_LE(nWritten, stShared.arrAlarmsAnnounced[nWriter].load()) << strUuid;
    ASSERT_GT(nWritten, mapLastRound[nWriter]) << "arrival order of " << strUuid;
    mapLastRound[nWriter] = nWritten;
    // Writers give only the states 0 to 3 and 20 to 23, none of them closed.
    ASSERT_TRUE(enStyle == tqx_app::app_fbd::EN_FBD_ALARM_STYLE_ALARM ||
                enStyle == tqx_app::app_fbd::EN_FBD_ALARM_STYLE_RETURN)
        << enStyle;
    ptrClient->isAlarmConfirmed(stAlarm);
    ptrClient->isAlarmDeleted(stAlarm);
    tqx_app::app_fbd::SFbdItlAlmInfo stItlFound;
    if (ptrClient->getItlAlmByRawAlm(stAlarm, stItlFound) == 0) {
      ASSERT_EQ(stItlFound.getUuidBase64(), "i" + strUuid);
      ptrClient->isItlAlmBroken(stItlFound);
    }
  }
  stShared.nOperations += 14;
}

// Each thread inserts a group of its own (one diagram, two outputs) in odd rounds and deletes it
// in even ones, storing a value through a value key while it is there; every thread answers debug
// requests for the diagrams of all: a block shows no value yet or a value that the owner had
// announced.
void diagStoreWork(int nThread, long nRound, SShared& stShared) {
  boost::shared_ptr<tqx_app::app_fbd::CFbdDiagDataApi> ptrStore =
      tqx_app::app_fbd::getFbdDiagDataApi();
  ASSERT_TRUE(ptrStore);
  const std::string strDiagram = "D" + std::to_string(nThread);
  tqx_app::app_fbd::SFbdGroupData stGroup;
  stGroup.vecModInfo = {fbd_test::modInfo(nThread + 1, strDiagram, "m")};
  stGroup.vecModOutput = {fbd_test::modOutput(fbd_test::outputKey(strDiagram, "m", 1)),
                          fbd_test::modOutput(fbd_test::outputKey(strDiagram, "m", 2))};
  if (nRound % 2 == 1) {
    ptrStore->insertAllDataByGroup(fbd_test::groupInfo(nThread + 1, strDiagram), stGroup);
  }
  tqx_app::app_fbd::SFbdValueKey stKey;
  if (ptrStore->getValKeyByModOutput(fbd_test::outputKey(strDiagram, "m", 1), stKey) == 0) {
    stShared.arrValuesAnnounced[nThread].store(nRound);
    tqx_app::app_fbd::SFbdNumericValue stValue;
    stValue.nValid = nThread;
    stValue.dValue = static_cast<double>(nRound);
    ASSERT_EQ(ptrStore->setNumericValByKey(stKey, stValue), 0);
    tqx_app::app_fbd::SFbdNumericValue stRead;
    ASSERT_EQ(ptrStore->getNumericValByKey(stKey, stRead), 0);
    ASSERT_EQ(stRead.dValue, stValue.dValue);  // nobody else writes this output
  }
  for (int nOther : {nThread, (nThread + 1) % kThreads}) {
    tqx_idlfile::SFBDDebugRequest stRequest;
    stRequest.set_ngroupid(nOther + 1);
    stRequest.set_sdiagramname("D" + std::to_string(nOther));
    tqx_idlfile::SFBDDebugResponse stResponse;
    ASSERT_EQ(ptrStore->getDebugResponse(stRequest, stResponse), 0);
    ASSERT_LE(stResponse.vecblock_size(), 2);
    for (const auto& stBlock : stResponse.vecblock()) {
      ASSERT_EQ(stBlock.sinstancename(), "m");
      if (stBlock.svalue() == "unknown") {
        ASSERT_EQ(stBlock.nvalid(), 2);
        continue;
      }
      ASSERT_EQ(stBlock.noutportindex(), 1);
      ASSERT_EQ(stBlock.nvalid(), nOther);
      ASSERT_LE(std::stol(stBlock.svalue()), stShared.arrValuesAnnounced[nOther].load());
    }
  }
  if (nRound % 2 == 0) ptrStore->deleteAllDataByGroup(nThread + 1);
  stShared.nOperations += 8;
}

void sysInfoWork(int /*nThread*/, long /*nRound*/, SShared& stShared) {
  boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> ptrSysInfo =
      tqx_app::app_fbd::getFbdSysInfoApi();
  ASSERT_TRUE(ptrSysInfo);
  const tqx_public::SRunAppInfo& stInfo = ptrSysInfo->getCurrentRunAppInfo();
  ASSERT_EQ(stInfo.strAppName, "fbd_stress");
  ASSERT_EQ(stInfo.nDomainId, 5);
  ASSERT_EQ(stInfo.nAppId, 17);
  stShared.nOperations += 2;
}

TEST_F(StressTest, AllInterfacesFromManyThreadsKeepTheirInvariants) {
  fbd_test::quietConsoleLog();
  fbd_test::CLogCapture objCapture;
  const long nRounds = roundsPerThread();
  boost::shared_ptr<CFbdPointSubApi> ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
  ASSERT_TRUE(ptrPointSub);
  // Held throughout, so that the tables the threads share live as long as the test.
  const auto ptrAlarmClient = tqx_app::app_fbd::getFbdAlarmCltApi();
  const auto ptrStore = tqx_app::app_fbd::getFbdDiagDataApi();
  ASSERT_TRUE(ptrAlarmClient && ptrStore);
  for (int nThread = 0; nThread < kThreads; ++nThread) {
    for (int nPoint = 0; nPoint < kSharedPoints; ++nPoint) {
      ptrPointSub->subscribePnt("st", "dev", "p" + std::to_string(nPoint));
    }
  }

  SShared stShared;
  CStartLine objStartLine(kThreads);
  const std::vector<std::function<void(int, long, SShared&)>> vecWork = {
      pointWork, alarmSourceWork, sysInfoWork, alarmClientWork, diagStoreWork};
  std::vector<std::thread> vecThreads;
  for (int nThread = 0; nThread < kThreads; ++nThread) {
    vecThreads.emplace_back([&, nThread] {
      objStartLine.arriveAndWait();
      for (long nRound = 1; nRound <= nRounds && !::testing::Test::HasFatalFailure(); ++nRound) {
        for (const auto& fnWork : vecWork) fnWork(nThread, nRound, stShared);
      }
    });
  }
  for (std::thread& objThread : vecThreads) objThread.join();
  ASSERT_FALSE(HasFailure());

  // Every shared point still carries one subscription per thread; the last release ends it.
  for (int nThread = 0; nThread < kThreads; ++nThread) {
    for (int nPoint = 0; nPoint < kSharedPoints; ++nPoint) {
      double dValue = 0.0;
      int nStatus = 0;
      ASSERT_EQ(ptrPointSub->getPntValAndSta(sharedKey(nPoint), dValue, nStatus), 0);
      ptrPointSub->unsubscribePnt("st", "dev", "p" + std::to_string(nPoint));
    }
  }
  for (int nPoint = 0; nPoint < kSharedPoints; ++nPoint) {
    double dValue = 0.0;
    int nStatus = 0;
    EXPECT_EQ(ptrPointSub->getPntValAndSta(sharedKey(nPoint), dValue, nStatus), 1);
  }
  EXPECT_TRUE(tqx_service::dpcda_control::getSubscriptions().empty());
  ptrPointSub.reset();

  // Every alarm the service accepted was delivered exactly once (the last holder's release
  // delivers what is queued), and nothing else was.
  std::multiset<std::string> setDelivered;
  for (const auto& stDelivered : tqx_service::almapi_control::getDeliveredAlarms()) {
    setDelivered.insert(stDelivered.stAppAddAlm.content());
  }
  EXPECT_EQ(setDelivered, stShared.setAccepted);
  // Nothing here is bad input: the only records are the starts of group insertions and deletions,
  // and the value text of an output read before its first value.
  for (const fbd_test::SCapturedRecord& stRecord : objCapture.records()) {
    const bool bGroupStart =
        stRecord.nLevel == log4cplus::INFO_LOG_LEVEL &&
        (stRecord.strText.rfind("insertAllDataByGroup(): 开始插入组", 0) == 0 ||
         stRecord.strText.rfind("deleteAllDataByGroup(): 开始删除组", 0) == 0);
    const bool bNoValueYet = stRecord.nLevel == log4cplus::ERROR_LOG_LEVEL &&
                             stRecord.strText == "getValueString()： 未知数据类型，检查程序！";
    EXPECT_TRUE(bGroupStart || bNoValueYet) << stRecord.strText;
  }
  std::cout << kThreads << " threads, " << stShared.nOperations.load() << " operations, "
            << stShared.setAccepted.size() << " alarms delivered\n";
}

}  // namespace
