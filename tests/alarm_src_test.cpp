// The alarm source: its factory, the life of its alarm-service object, and addAlarm.
#include <gtest/gtest.h>

#include <climits>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "alarm_server_api/AlmApiControl.h"
#include "app_fbd/FbdAlarmSrcApi.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "pub_sysinfo_api/SysInfoControl.h"
#include "support/LogCapture.h"

namespace {

namespace almapi_control = tqx_service::almapi_control;
using fbd_test::logDifference;
using fbd_test::SExpectedRecord;
using log4cplus::ERROR_LOG_LEVEL;
using tqx_app::app_fbd::CFbdAlarmSrcApi;
using tqx_app::app_fbd::CFbdSysInfoApi;
using tqx_app::app_fbd::getFbdAlarmSrcApi;
using tqx_app::app_fbd::getFbdSysInfoApi;

const char* const kNoSysInfoText = "获取系统信息接口失败！";
const char* const kNoRunAppInfoText = "获取当前进程的运行信息无效，检查程序调用顺序！";
const char* const kThreadFailedText = "启动线程失败！";
const char* const kUnsetRecordText = "getCurrentRunAppInfo(): 尚未设置，检查程序！";

tqx_public::SRunAppInfo makeRunAppInfo(int nDomainId, int nAppId, const std::string& strAppName) {
  tqx_public::SRunAppInfo stInfo;
  stInfo.nDomainId = nDomainId;
  stInfo.bIsMainApp = true;
  stInfo.nAppId = nAppId;
  stInfo.strAppName = strAppName;
  stInfo.nProcessId = 4711;  // not one of the two integers: must not reach the service
  stInfo.nNodeId = 99;
  return stInfo;
}

tqx_idlfile::SAppAddAlm makeAlarm(const std::string& strKeyIdTag, int64_t nTimeStamp) {
  tqx_idlfile::SAppAddAlm stAlarm;
  stAlarm.set_domain_id(3);
  stAlarm.set_app_id(12);
  stAlarm.set_alm_type(5);
  stAlarm.set_priority(2);
  stAlarm.set_time_stamp(nTimeStamp);
  stAlarm.set_key_id_tag(strKeyIdTag);
  stAlarm.set_content("泵 1 过载");
  return stAlarm;
}

// The journal with service objects named A, B, ... in order of first appearance, so that a test
// does not depend on how many objects earlier tests built.
std::vector<std::string> journalLines() {
  std::map<long, char> mapNames;
  std::vector<std::string> vecLines;
  for (const almapi_control::SAlmApiCall& stCall : almapi_control::getJournal()) {
    auto itName =
        mapNames.emplace(stCall.nObjectId, static_cast<char>('A' + mapNames.size())).first;
    vecLines.push_back(std::string(1, itName->second) + " " + stCall.strCall);
  }
  return vecLines;
}

// The service object that the newest journal line is about, 0 when the journal is empty.
long newestServiceObjectId() {
  const std::vector<almapi_control::SAlmApiCall> vecJournal = almapi_control::getJournal();
  return vecJournal.empty() ? 0 : vecJournal.back().nObjectId;
}

// Every alarm delivered so far came from one of nThreads threads (its key id tag is the thread's
// index, its time stamp its serial), and each thread's nAlarmsPerThread alarms arrived once each,
// in the order that thread raised them.
void expectEachThreadsAlarmsOnceInOrder(int nThreads, int nAlarmsPerThread) {
  std::vector<int64_t> vecNextSeq(nThreads, 0);
  int nOutOfOrder = 0;
  for (const almapi_control::SDeliveredAlarm& stDelivered : almapi_control::getDeliveredAlarms()) {
    const int nThread = std::stoi(stDelivered.stAppAddAlm.key_id_tag());
    ASSERT_GE(nThread, 0);
    ASSERT_LT(nThread, nThreads);
    if (stDelivered.stAppAddAlm.time_stamp() != vecNextSeq[nThread]) ++nOutOfOrder;
    vecNextSeq[nThread] = stDelivered.stAppAddAlm.time_stamp() + 1;
  }
  EXPECT_EQ(nOutOfOrder, 0);
  EXPECT_EQ(almapi_control::getDeliveredAlarms().size(),
            static_cast<size_t>(nThreads) * nAlarmsPerThread);
  for (int64_t nNextSeq : vecNextSeq) EXPECT_EQ(nNextSeq, nAlarmsPerThread);
}

// A fresh stand-in and a held system-information interface whose record is set, as an application
// keeps it.
class AlarmSrcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    almapi_control::resetAlmApiControl();
    m_ptrSysInfo = getFbdSysInfoApi();
    ASSERT_TRUE(m_ptrSysInfo);
    m_ptrSysInfo->setCurrentRunAppInfo(makeRunAppInfo(7, 42, "fbd_app"));
  }

  boost::shared_ptr<CFbdSysInfoApi> m_ptrSysInfo;
};

TEST_F(AlarmSrcTest, OneServiceObjectWhileHeldSuspendedAndDestroyedAfterLastRelease) {
  fbd_test::CLogCapture objCapture;
  boost::shared_ptr<CFbdAlarmSrcApi> ptrFirst = getFbdAlarmSrcApi();
  ASSERT_TRUE(ptrFirst);
  boost::shared_ptr<CFbdAlarmSrcApi> ptrSecond = getFbdAlarmSrcApi();
  EXPECT_EQ(ptrSecond.get(), ptrFirst.get());
  const std::vector<std::string> vecLive = {"A CAlmApiForApp(7, 42)", "A resumeThread() = true"};
  EXPECT_EQ(journalLines(), vecLive);

  ptrFirst.reset();
  EXPECT_EQ(journalLines(), vecLive);
  ptrSecond.reset();
  EXPECT_EQ(journalLines(),
            (std::vector<std::string>{"A CAlmApiForApp(7, 42)", "A resumeThread() = true",
                                      "A suspendThread(true) = true", "A ~CAlmApiForApp()"}));
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

TEST_F(AlarmSrcTest, ServiceObjectGetsFirstAndThirdFieldUntested) {
  struct SCase {
    int nDomainId;
    int nAppId;
    const char* szConstructed;
  };
  const SCase arrCases[] = {
      {7, 42, "CAlmApiForApp(7, 42)"},
      {0, 0, "CAlmApiForApp(0, 0)"},
      {-1, INT_MAX, "CAlmApiForApp(-1, 2147483647)"},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.szConstructed);
    almapi_control::clearJournal();
    m_ptrSysInfo->setCurrentRunAppInfo(makeRunAppInfo(stCase.nDomainId, stCase.nAppId, "fbd_app"));
    fbd_test::CLogCapture objCapture;
    EXPECT_TRUE(getFbdAlarmSrcApi());
    const std::vector<std::string> vecJournal = journalLines();
    ASSERT_FALSE(vecJournal.empty());
    EXPECT_EQ(vecJournal[0], std::string("A ") + stCase.szConstructed);
    EXPECT_EQ(logDifference(objCapture, {}), "");
  }
}

TEST_F(AlarmSrcTest, ChangedRecordReachesOnlyTheNextInstance) {
  boost::shared_ptr<CFbdAlarmSrcApi> ptrOld = getFbdAlarmSrcApi();
  ASSERT_TRUE(ptrOld);
  m_ptrSysInfo->setCurrentRunAppInfo(makeRunAppInfo(8, 43, "fbd_app"));
  EXPECT_EQ(getFbdAlarmSrcApi().get(), ptrOld.get());
  tqx_idlfile::SAppAddAlm stAlarm = makeAlarm("station.bay.pump1", 1);
  EXPECT_TRUE(ptrOld->addAlarm(stAlarm));

  ptrOld.reset();
  boost::shared_ptr<CFbdAlarmSrcApi> ptrNew = getFbdAlarmSrcApi();
  ASSERT_TRUE(ptrNew);
  EXPECT_EQ(journalLines(),
            (std::vector<std::string>{"A CAlmApiForApp(7, 42)", "A resumeThread() = true",
                                      "A suspendThread(true) = true", "A ~CAlmApiForApp()",
                                      "B CAlmApiForApp(8, 43)", "B resumeThread() = true"}));
  const std::vector<almapi_control::SDeliveredAlarm> vecDelivered =
      almapi_control::getDeliveredAlarms();
  ASSERT_EQ(vecDelivered.size(), 1u);
  EXPECT_EQ(vecDelivered[0].nDomainId, 7);
  EXPECT_EQ(vecDelivered[0].nAppId, 42);
}

TEST_F(AlarmSrcTest, ThreadNotStartedGivesEmptyResultAndStillSuspends) {
  almapi_control::failNextResumeThread(1);
  fbd_test::CLogCapture objCapture;
  EXPECT_FALSE(getFbdAlarmSrcApi());
  EXPECT_EQ(journalLines(),
            (std::vector<std::string>{"A CAlmApiForApp(7, 42)", "A resumeThread() = false",
                                      "A suspendThread(true) = false", "A ~CAlmApiForApp()"}));
  const std::vector<fbd_test::SCapturedRecord> vecRecords = objCapture.records();
  ASSERT_EQ(
      logDifference(vecRecords, {{ERROR_LOG_LEVEL, kThreadFailedText, "FbdAlarmSrcImpl.cpp"}}), "");
  // The whole signature: the factory itself writes the record.
  EXPECT_EQ(vecRecords[0].strFunction,
            "boost::shared_ptr<tqx_app::app_fbd::CFbdAlarmSrcApi> "
            "tqx_app::app_fbd::getFbdAlarmSrcApi()");

  // Nothing was stored: the next call builds and starts a new service object.
  almapi_control::clearJournal();
  EXPECT_TRUE(getFbdAlarmSrcApi());
  EXPECT_EQ(journalLines(),
            (std::vector<std::string>{"A CAlmApiForApp(7, 42)", "A resumeThread() = true",
                                      "A suspendThread(true) = true", "A ~CAlmApiForApp()"}));
}

TEST_F(AlarmSrcTest, AddAlarmPassesMessageAndAnswerThroughUnchanged) {
  boost::shared_ptr<CFbdAlarmSrcApi> ptrAlarmSrc = getFbdAlarmSrcApi();
  ASSERT_TRUE(ptrAlarmSrc);
  struct SCase {
    bool bServiceRefuses;
    const char* szKeyIdTag;
  };
  const SCase arrCases[] = {
      {false, "station.bay.pump1"},
      {true, "station.bay.pump2"},
      {false, "station.bay.pump3"},
  };
  fbd_test::CLogCapture objCapture;
  std::vector<std::string> vecAccepted;
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.szKeyIdTag);
    if (stCase.bServiceRefuses) {
      almapi_control::forceAddAlarmAnswer(false);
    } else {
      almapi_control::stopForcingAddAlarmAnswer();
    }
    tqx_idlfile::SAppAddAlm stAlarm = makeAlarm(stCase.szKeyIdTag, 1700000000123);
    const std::string strSent = stAlarm.SerializeAsString();
    EXPECT_EQ(ptrAlarmSrc->addAlarm(stAlarm), !stCase.bServiceRefuses);
    EXPECT_EQ(stAlarm.SerializeAsString(), strSent);
    if (!stCase.bServiceRefuses) vecAccepted.push_back(strSent);
  }
  almapi_control::stopForcingAddAlarmAnswer();

  ptrAlarmSrc.reset();  // the suspend delivers whatever is still queued
  std::vector<std::string> vecDelivered;
  for (const almapi_control::SDeliveredAlarm& stDelivered : almapi_control::getDeliveredAlarms()) {
    vecDelivered.push_back(stDelivered.stAppAddAlm.SerializeAsString());
  }
  EXPECT_EQ(vecDelivered, vecAccepted);
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

TEST_F(AlarmSrcTest, ConcurrentCallersShareOneInstanceAndLoseNoAlarm) {
  constexpr int kThreads = 8;
  constexpr int kAlarmsPerThread = 200;
  std::vector<boost::shared_ptr<CFbdAlarmSrcApi>> vecHolders(kThreads);
  std::vector<int> vecRefused(kThreads, 0);
  std::vector<std::thread> vecThreads;
  for (int nThread = 0; nThread < kThreads; ++nThread) {
    vecThreads.emplace_back([&vecHolders, &vecRefused, nThread] {
      vecHolders[nThread] = getFbdAlarmSrcApi();
      if (!vecHolders[nThread]) return;
      for (int nSeq = 0; nSeq < kAlarmsPerThread; ++nSeq) {
        tqx_idlfile::SAppAddAlm stAlarm = makeAlarm(std::to_string(nThread), nSeq);
        if (!vecHolders[nThread]->addAlarm(stAlarm)) ++vecRefused[nThread];
      }
    });
  }
  for (std::thread& objThread : vecThreads) objThread.join();
  for (int nThread = 0; nThread < kThreads; ++nThread) {
    ASSERT_TRUE(vecHolders[nThread]);
    EXPECT_EQ(vecHolders[nThread].get(), vecHolders[0].get());
    EXPECT_EQ(vecRefused[nThread], 0);
  }
  vecHolders.clear();

  EXPECT_EQ(journalLines(),
            (std::vector<std::string>{"A CAlmApiForApp(7, 42)", "A resumeThread() = true",
                                      "A suspendThread(true) = true", "A ~CAlmApiForApp()"}));
  expectEachThreadsAlarmsOnceInOrder(kThreads, kAlarmsPerThread);
}

// The last holder lets go on another thread while the caller, which raised an alarm through that
// instance, raises its next one: the new instance is built only once the old one's teardown has
// delivered the first alarm, so the second cannot overtake it.
TEST_F(AlarmSrcTest, NewInstanceWaitsUntilTheReleasedOneHasDeliveredItsQueue) {
  boost::shared_ptr<CFbdAlarmSrcApi> ptrLastHolder = getFbdAlarmSrcApi();
  ASSERT_TRUE(ptrLastHolder);
  const long nFirstObjectId = newestServiceObjectId();
  almapi_control::holdDeliveriesOf(nFirstObjectId);

  std::promise<void> objFirstRaised;
  std::promise<void> objTeardownBegun;
  std::thread objCaller([&objFirstRaised, &objTeardownBegun] {
    for (int64_t nSeq = 0; nSeq < 2; ++nSeq) {
      if (nSeq == 1) {
        objFirstRaised.set_value();
        objTeardownBegun.get_future().wait();
      }
      tqx_idlfile::SAppAddAlm stAlarm = makeAlarm("0", nSeq);
      const boost::shared_ptr<CFbdAlarmSrcApi> ptrAlarmSrc = getFbdAlarmSrcApi();
      EXPECT_TRUE(ptrAlarmSrc && ptrAlarmSrc->addAlarm(stAlarm));
    }
  });
  objFirstRaised.get_future().wait();
  // The first alarm waits in the held queue; the teardown, on a thread of its own, waits with it.
  std::thread objReleaser([&ptrLastHolder] { ptrLastHolder.reset(); });
  EXPECT_TRUE(almapi_control::waitForStopRequested(nFirstObjectId, 10000));
  objTeardownBegun.set_value();
  // A second service object built now would deliver the second alarm at once: give it the time.
  EXPECT_FALSE(almapi_control::waitForDeliveredAlarms(1, 300));
  almapi_control::releaseHeldDeliveries();
  objReleaser.join();
  objCaller.join();

  expectEachThreadsAlarmsOnceInOrder(1, 2);
  EXPECT_EQ(journalLines(),
            (std::vector<std::string>{"A CAlmApiForApp(7, 42)", "A resumeThread() = true",
                                      "A suspendThread(true) = true", "A ~CAlmApiForApp()",
                                      "B CAlmApiForApp(7, 42)", "B resumeThread() = true",
                                      "B suspendThread(true) = true", "B ~CAlmApiForApp()"}));
}

// Callers that take the alarm source anew for every alarm, as getFbdAlarmSrcApi()->addAlarm(...)
// does, so that instances come and go between and during their calls.
TEST_F(AlarmSrcTest, CallersTakingTheSourceAnewForEachAlarmKeepTheirOrder) {
  constexpr int kThreads = 3;
  constexpr int kAlarmsPerThread = 3000;
  std::vector<int> vecRefused(kThreads, 0);
  std::vector<std::thread> vecThreads;
  for (int nThread = 0; nThread < kThreads; ++nThread) {
    vecThreads.emplace_back([&vecRefused, nThread] {
      for (int nSeq = 0; nSeq < kAlarmsPerThread; ++nSeq) {
        tqx_idlfile::SAppAddAlm stAlarm = makeAlarm(std::to_string(nThread), nSeq);
        const boost::shared_ptr<CFbdAlarmSrcApi> ptrAlarmSrc = getFbdAlarmSrcApi();
        if (!ptrAlarmSrc || !ptrAlarmSrc->addAlarm(stAlarm)) ++vecRefused[nThread];
      }
    });
  }
  for (std::thread& objThread : vecThreads) objThread.join();
  for (int nRefused : vecRefused) EXPECT_EQ(nRefused, 0);
  // Every instance is gone, its queue delivered by its destructor.
  expectEachThreadsAlarmsOnceInOrder(kThreads, kAlarmsPerThread);
}

// Without a usable record the factory refuses before any service object exists.
TEST(AlarmSrcFactoryRefusal, NoSystemInformationOrNoRecordBuildsNoServiceObject) {
  enum class EnSetting { kNoSysInfo, kRecordNeverSet, kRecordWithoutName };
  struct SCase {
    const char* szName;
    EnSetting enSetting;
    std::vector<SExpectedRecord> vecLogged;
  };
  const SExpectedRecord stNoSysInfo{ERROR_LOG_LEVEL, kNoSysInfoText, "FbdAlarmSrcImpl.cpp"};
  const SExpectedRecord stUnsetRecord{ERROR_LOG_LEVEL, kUnsetRecordText};
  const SExpectedRecord stNoRunAppInfo{ERROR_LOG_LEVEL, kNoRunAppInfoText, "FbdAlarmSrcImpl.cpp"};
  const SCase arrCases[] = {
      {"no system information", EnSetting::kNoSysInfo, {stNoSysInfo}},
      {"record never set", EnSetting::kRecordNeverSet, {stUnsetRecord, stNoRunAppInfo}},
      {"record without name", EnSetting::kRecordWithoutName, {stUnsetRecord, stNoRunAppInfo}},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.szName);
    almapi_control::resetAlmApiControl();
    boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo;
    if (stCase.enSetting == EnSetting::kNoSysInfo) {
      tqx_public::sysinfo_control::failNextCreateSysInfo(1);
    } else if (stCase.enSetting == EnSetting::kRecordWithoutName) {
      ptrSysInfo = getFbdSysInfoApi();
      ASSERT_TRUE(ptrSysInfo);
      ptrSysInfo->setCurrentRunAppInfo(makeRunAppInfo(7, 42, ""));
    }
    fbd_test::CLogCapture objCapture;
    EXPECT_FALSE(getFbdAlarmSrcApi());
    EXPECT_TRUE(almapi_control::getJournal().empty());
    EXPECT_EQ(logDifference(objCapture, stCase.vecLogged), "");
    tqx_public::sysinfo_control::failNextCreateSysInfo(0);
  }

  // A refusal stores nothing: once the record is set, the next call succeeds.
  boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo = getFbdSysInfoApi();
  ASSERT_TRUE(ptrSysInfo);
  ptrSysInfo->setCurrentRunAppInfo(makeRunAppInfo(7, 42, "fbd_app"));
  EXPECT_TRUE(getFbdAlarmSrcApi());
}

}  // namespace
