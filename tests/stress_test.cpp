// Every interface used from many threads at once. The work is bounded by rounds, not by time;
// readers assert only what writers could have produced, and the end state is checked once all
// threads have joined. Meant for the tsan build (no report may appear); APP_FBD_STRESS_ROUNDS
// makes a run longer.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "alarm_server_api/AlmApiControl.h"
#include "app_fbd/FbdAlarmSrcApi.h"
#include "app_fbd/FbdPointSubApi.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "dp_chg_data_api/DpcdaControl.h"
#include "os_api/OsControl.h"
#include "support/LogCapture.h"
#include "support/RunningApp.h"

namespace {

using tqx_app::app_fbd::CFbdPointSubApi;

constexpr int kThreads = 12;
constexpr int kSharedPoints = 16;

long roundsPerThread() {
  const char* szRounds = std::getenv("APP_FBD_STRESS_ROUNDS");
  return 1000 * (szRounds != nullptr ? std::max(1L, std::atol(szRounds)) : 1L);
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
  fbd_test::CLogCapture objCapture;
  const long nRounds = roundsPerThread();
  boost::shared_ptr<CFbdPointSubApi> ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
  ASSERT_TRUE(ptrPointSub);
  for (int nThread = 0; nThread < kThreads; ++nThread) {
    for (int nPoint = 0; nPoint < kSharedPoints; ++nPoint) {
      ptrPointSub->subscribePnt("st", "dev", "p" + std::to_string(nPoint));
    }
  }

  SShared stShared;
  CStartLine objStartLine(kThreads);
  const std::vector<std::function<void(int, long, SShared&)>> vecWork = {pointWork, alarmSourceWork,
                                                                         sysInfoWork};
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
  // Nothing here is bad input: the only records allowed are none.
  EXPECT_EQ(objCapture.count(), 0u);
  std::cout << kThreads << " threads, " << stShared.nOperations.load() << " operations, "
            << stShared.setAccepted.size() << " alarms delivered\n";
}

}  // namespace
