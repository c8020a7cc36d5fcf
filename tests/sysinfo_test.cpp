// The system-information interface, its factory and the factory pattern that all interfaces share.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app_fbd/FbdSysInfoApi.h"
#include "pub_sysinfo_api/SysInfoControl.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::logDifference;
using tqx_app::app_fbd::CFbdSysInfoApi;
using tqx_app::app_fbd::getFbdSysInfoApi;

// What every read of a record never set writes.
const fbd_test::SExpectedRecord kUnsetRecord{
    log4cplus::ERROR_LOG_LEVEL, "getCurrentRunAppInfo(): 尚未设置，检查程序！",
    "FbdSysInfoImpl.cpp",
    "const tqx_public::SRunAppInfo& tqx_app::app_fbd::CFbdSysInfoImpl::getCurrentRunAppInfo()"};

// Gives each of the ten fields an explicit value, and the four numbers all differ (7, 42, 4711,
// -3), so a number copied into the wrong field shows as well as one left out.
tqx_public::SRunAppInfo makeRunAppInfo() {
  tqx_public::SRunAppInfo stInfo;
  stInfo.nDomainId = 7;
  stInfo.bIsMainApp = true;
  stInfo.nAppId = 42;
  stInfo.strAppName = "fbd_app";
  stInfo.nProcessId = 4711;
  stInfo.bIsRedundant = true;
  stInfo.strHostName = "host-1";
  stInfo.strAppDesc = "主站 FBD";
  stInfo.nNodeId = -3;
  stInfo.setSubSystemIds = {1, 5, 9};
  return stInfo;
}

// Uses EXPECT rather than ASSERT, so one run lists every field that differs. A field added to the
// record goes unchecked until it gets a line here.
void expectSameRecord(const tqx_public::SRunAppInfo& a, const tqx_public::SRunAppInfo& b) {
  EXPECT_EQ(a.nDomainId, b.nDomainId);
  EXPECT_EQ(a.bIsMainApp, b.bIsMainApp);
  EXPECT_EQ(a.nAppId, b.nAppId);
  EXPECT_EQ(a.strAppName, b.strAppName);
  EXPECT_EQ(a.nProcessId, b.nProcessId);
  EXPECT_EQ(a.bIsRedundant, b.bIsRedundant);
  EXPECT_EQ(a.strHostName, b.strHostName);
  EXPECT_EQ(a.strAppDesc, b.strAppDesc);
  EXPECT_EQ(a.nNodeId, b.nNodeId);
  EXPECT_EQ(a.setSubSystemIds, b.setSubSystemIds);
}

TEST(SysInfoFactory, SameInstanceWhileHeldNewEmptyOneAfterRelease) {
  boost::shared_ptr<CFbdSysInfoApi> ptrFirst = getFbdSysInfoApi();
  ASSERT_TRUE(ptrFirst);
  ptrFirst->setCurrentRunAppInfo(makeRunAppInfo());
  EXPECT_EQ(getFbdSysInfoApi().get(), ptrFirst.get());
  EXPECT_EQ(getFbdSysInfoApi()->getCurrentRunAppInfo().strAppName, "fbd_app");

  // The pointers returned inside the two checks above died with their statements, so this drops
  // the last one the test holds. The next call must then build a new object.
  ptrFirst.reset();
  fbd_test::CLogCapture objCapture;
  boost::shared_ptr<CFbdSysInfoApi> ptrSecond = getFbdSysInfoApi();
  ASSERT_TRUE(ptrSecond);
  // The getter runs once, as an argument, so ten compared fields still give exactly one log
  // record.
  expectSameRecord(ptrSecond->getCurrentRunAppInfo(), tqx_public::SRunAppInfo());
  EXPECT_EQ(logDifference(objCapture, {kUnsetRecord}), "");
}

TEST(SysInfoFactory, UnsetRecordLogsOnEveryReadAndGivesDefaults) {
  boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo = getFbdSysInfoApi();
  ASSERT_TRUE(ptrSysInfo);
  fbd_test::CLogCapture objCapture;
  for (int i = 0; i < 3; ++i) {
    // One call per turn makes three records in three turns; reading the fields through the
    // reference adds none.
    const tqx_public::SRunAppInfo& stInfo = ptrSysInfo->getCurrentRunAppInfo();
    EXPECT_EQ(stInfo.nDomainId, 0);
    EXPECT_FALSE(stInfo.bIsMainApp);
    EXPECT_TRUE(stInfo.strAppName.empty());
    EXPECT_TRUE(stInfo.setSubSystemIds.empty());
  }
  EXPECT_EQ(logDifference(objCapture, {kUnsetRecord, kUnsetRecord, kUnsetRecord}), "");
}

TEST(SysInfoFactory, SetThenGetCopiesAllTenFieldsWithoutLog) {
  boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo = getFbdSysInfoApi();
  ASSERT_TRUE(ptrSysInfo);
  fbd_test::CLogCapture objCapture;
  ptrSysInfo->setCurrentRunAppInfo(makeRunAppInfo());
  expectSameRecord(ptrSysInfo->getCurrentRunAppInfo(), makeRunAppInfo());
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

TEST(SysInfoFactory, FailedPlatformCallGivesEmptyPointerAndStoresNothing) {
  // Needs no live instance held elsewhere: the factory would hand that one out without reaching
  // the platform, and the failure would stay armed for a later call.
  tqx_public::sysinfo_control::failNextCreateSysInfo(1);
  fbd_test::CLogCapture objCapture;
  EXPECT_FALSE(getFbdSysInfoApi());
  EXPECT_EQ(logDifference(objCapture, {}), "");

  // Counted after the failed call, so the difference of 1 belongs to the retry alone and shows
  // that the failure was not remembered.
  const long nCallsBefore = tqx_public::sysinfo_control::getCreateSysInfoCallCount();
  boost::shared_ptr<CFbdSysInfoApi> ptrSysInfo = getFbdSysInfoApi();
  ASSERT_TRUE(ptrSysInfo);
  EXPECT_EQ(tqx_public::sysinfo_control::getCreateSysInfoCallCount(), nCallsBefore + 1);
  EXPECT_GT(ptrSysInfo->getSysInfo().getProcessId(), 0);
}

TEST(SysInfoFactory, RacingThreadsGetOneInstance) {
  constexpr int kThreads = 8;
  // Sized before the threads start, so each writes only its own element and nothing reallocates.
  // The stored pointers also keep the instance alive for threads that arrive late; were they
  // dropped at once, a second creation could be correct.
  std::vector<boost::shared_ptr<CFbdSysInfoApi>> vecResults(kThreads);
  std::vector<std::thread> vecThreads;
  const long nCallsBefore = tqx_public::sysinfo_control::getCreateSysInfoCallCount();
  for (int i = 0; i < kThreads; ++i) {
    vecThreads.emplace_back([&vecResults, i] { vecResults[i] = getFbdSysInfoApi(); });
  }
  for (std::thread& objThread : vecThreads) objThread.join();
  for (const auto& ptrResult : vecResults) EXPECT_EQ(ptrResult.get(), vecResults[0].get());
  EXPECT_EQ(tqx_public::sysinfo_control::getCreateSysInfoCallCount(), nCallsBefore + 1);
}

}  // namespace
