// The point-subscription interface: subscriptions, the point cache, staleness, the pass-through to
// the data-processing service, the factory with its start-up and tear-down.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FbdPointSubImpl.h"
#include "app_fbd/FbdPointSubApi.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "data_process_api/DataProcessControl.h"
#include "dp_chg_data_api/DpcdaControl.h"
#include "os_api/OsControl.h"
#include "pub_sysinfo_api/SysInfoControl.h"
#include "support/LogCapture.h"

namespace {

using fbd_test::logDifference;
using log4cplus::ERROR_LOG_LEVEL;
using tqx_app::app_fbd::CFbdPointSubApi;
using tqx_app::app_fbd::getFbdPointSubApi;
using tqx_app::app_fbd::getFbdPointSubApiUseCount;
using tqx_app::app_fbd::SPntInfo;
using tqx_service::dpcda_control::EN_DPCDA_CONSTRUCT;
using tqx_service::dpcda_control::EN_DPCDA_DESTRUCT;
using tqx_service::dpcda_control::EN_DPCDA_INIT_GLOBAL_THREAD;
using tqx_service::dpcda_control::EN_DPCDA_RELEASE_GLOBAL_THREAD;
using tqx_service::dpcda_control::EN_DPCDA_SUBSCRIBE;
using tqx_service::dpcda_control::EN_DPCDA_UNSUBSCRIBE;
using tqx_service::dpcda_control::SDpcdaCall;
using tqx_service::dpcda_control::TPointName;
namespace dpcda_control = tqx_service::dpcda_control;
namespace dataproc_control = tqx_service::dataproc_control;
namespace os_control = tqx_os::os_control;

// Exercises the point-subscription interface while the test controls the clock, the pauses, the
// data-change platform and the data-processing service. The fixture prepares that world, the tests
// take the shared instance through pointSub() or the factory, and they compare what the interface
// answers with what the platform journals recorded. Clock, sleep hook, journals and injected
// failures are state outside the fixture, so they are cleared or restored around the tests that
// use them. Several tests depend on exactly when the last pointer to the instance is dropped,
// because that starts its tear-down.
constexpr uint64_t k100nsPerMs = 10000;
// Far above the 5500 ms limit, so an entry dated 0 is already stale at this time while one dated
// now is not.
constexpr long long kStartMs = 1000000;

// The product is formed in uint64_t, so llMs must not be negative. The start time of 1000000 ms
// becomes 10000000000 units of 100 ns.
void setClockMs(long long llMs) { os_control::setTestInterruptTime(llMs * k100nsPerMs); }

// Keeps the order of the calls and drops their kind, so callers filter by kind first and then
// compare names and sequence in one step.
std::vector<TPointName> partsOf(const std::vector<SDpcdaCall>& vecCalls) {
  std::vector<TPointName> vecParts;
  for (const SDpcdaCall& stCall : vecCalls) {
    vecParts.push_back({stCall.strFirst, stCall.strSecond, stCall.strThird});
  }
  return vecParts;
}

// The answer of one read: return code and both outputs. The doubles are compared exactly because
// the tests expect a stored value back without any arithmetic on it.
struct SValAndSta {
  int nResult;
  double dValue;
  int nStatus;
  bool operator==(const SValAndSta& stOther) const {
    return nResult == stOther.nResult && dValue == stOther.dValue && nStatus == stOther.nStatus;
  }
};

// Lets a failed EXPECT_EQ print the three members instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& objOut, const SValAndSta& stVal) {
  return objOut << "{result " << stVal.nResult << ", " << stVal.dValue << ", " << stVal.nStatus
                << "}";
}

// Reads a point with outputs preset to -1.0 and -1, so an untouched output shows.
SValAndSta read(CFbdPointSubApi& rPointSub, const std::string& strKey) {
  SValAndSta stVal{0, -1.0, -1};
  stVal.nResult = rPointSub.getPntValAndSta(strKey, stVal.dValue, stVal.nStatus);
  return stVal;
}

// A point that was subscribed but never stored reads successfully as 0.0 with status 4. A stale
// entry reads the same, so the timeout tests compare with this constant too.
const SValAndSta kFresh{0, 0.0, 4};
// Result 1 with both presets intact: a read of an unknown key must leave its outputs alone.
const SValAndSta kNotCached{1, -1.0, -1};

// The world of a running application: the system-information interface held with its record, a
// test clock, pauses recorded instead of slept, empty journals.
class PointSubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setClockMs(kStartMs);
    // The hook captures this fixture, so it has to be removed before the fixture is destroyed;
    // TearDown does that.
    os_control::setSleepHook([this](uint32_t nMs) { onPause(nMs); });
    m_ptrSysInfo = tqx_app::app_fbd::getFbdSysInfoApi();
    ASSERT_TRUE(m_ptrSysInfo);
    tqx_public::SRunAppInfo stRunAppInfo;
    stRunAppInfo.strAppName = "fbd_app";
    // Start-up of the point interface asks for the application name, so the record must be in
    // place before the first pointSub() call.
    m_ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);
    dpcda_control::clearCallJournal();
    dataproc_control::clearJournal();
  }

  void TearDown() override {
    // Dropping the last pointer runs the destructor, which pauses through the hook. The hook and
    // the test clock are therefore given back only after this.
    m_ptrPointSub.reset();
    m_ptrSysInfo.reset();
    os_control::setSleepHook(nullptr);
    os_control::useSystemInterruptTime();
  }

  // Takes the instance on first use and holds it from then on. A test that never calls this, or
  // has not yet done so, starts with no instance, which the factory and start-up tests rely on for
  // their counts.
  CFbdPointSubApi& pointSub() {
    if (!m_ptrPointSub) m_ptrPointSub = getFbdPointSubApi();
    EXPECT_TRUE(m_ptrPointSub);
    return *m_ptrPointSub;
  }

  // What the destructor's pause saw: its length, the data-change calls made before it and the
  // data-processing services still alive.
  struct SPause {
    uint32_t nMs;
    std::vector<SDpcdaCall> vecCallsBefore;
    long nLiveServices;
  };

  // Hands out a copy, so the caller can go on reading it while a later pause appends to the
  // original.
  std::vector<SPause> pauses() {
    std::lock_guard<std::mutex> objLock(m_objPauseMutex);
    return m_vecPauses;
  }

 public:
  // The failure cases arrange their world through these.
  boost::shared_ptr<tqx_app::app_fbd::CFbdSysInfoApi> m_ptrSysInfo;
  boost::shared_ptr<CFbdPointSubApi> m_ptrPointSub;

 private:
  void onPause(uint32_t nMs) {
    // The snapshot is taken before the mutex is locked, so the lock covers nothing but the append.
    SPause stPause{nMs, dpcda_control::getCallJournal(), dataproc_control::getLiveServiceCount()};
    std::lock_guard<std::mutex> objLock(m_objPauseMutex);
    m_vecPauses.push_back(stPause);
  }

  std::mutex m_objPauseMutex;
  std::vector<SPause> m_vecPauses;  // guarded by m_objPauseMutex
};

// Two subscriptions that share a key count twice: only the second unsubscribe reaches the platform,
// with the parts of that call. Parts containing "." can join to one key; the platform gets each
// triple unchanged, so the first triple of such a pair stays subscribed there.
TEST_F(PointSubTest, SubscriptionsSharingAKeyCountAndOnlyTheLastUnsubscribeReachesThePlatform) {
  struct SCase {
    TPointName arrFirst, arrSecond;
    std::string strKey;
    std::vector<TPointName> vecLeftAtPlatform;
  };
  const SCase arrCases[] = {
      {{"st1", "dev1", "p1"}, {"st1", "dev1", "p1"}, "st1.dev1.p1", {}},
      {{"a.b", "c", "d"}, {"a", "b.c", "d"}, "a.b.c.d", {{"a.b", "c", "d"}}},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.strKey);
    dpcda_control::clearCallJournal();
    const TPointName& a1 = stCase.arrFirst;
    const TPointName& a2 = stCase.arrSecond;
    pointSub().subscribePnt(a1[0], a1[1], a1[2]);
    pointSub().subscribePnt(a2[0], a2[1], a2[2]);
    // Both calls reach the platform although the second one finds the key already cached; counting
    // the key does not suppress the platform call.
    EXPECT_EQ(partsOf(dpcda_control::getCallsOf(EN_DPCDA_SUBSCRIBE)),
              (std::vector<TPointName>{a1, a2}));
    EXPECT_EQ(read(pointSub(), stCase.strKey), kFresh);

    pointSub().setPntValAndSta(stCase.strKey, 12.5, 1);
    pointSub().unsubscribePnt(a1[0], a1[1], a1[2]);
    // The first unsubscribe takes the count from 2 to 1, so the platform hears nothing and the
    // stored pair survives.
    EXPECT_TRUE(dpcda_control::getCallsOf(EN_DPCDA_UNSUBSCRIBE).empty());
    EXPECT_EQ(read(pointSub(), stCase.strKey), (SValAndSta{0, 12.5, 1}));

    pointSub().unsubscribePnt(a2[0], a2[1], a2[2]);
    EXPECT_EQ(partsOf(dpcda_control::getCallsOf(EN_DPCDA_UNSUBSCRIBE)),
              (std::vector<TPointName>{a2}));
    EXPECT_EQ(read(pointSub(), stCase.strKey), kNotCached);
    EXPECT_EQ(dpcda_control::getSubscriptions(), stCase.vecLeftAtPlatform);
  }
}

TEST_F(PointSubTest, UnknownKeysChangeNothingAndLogNothing) {
  pointSub().subscribePnt("st1", "dev1", "p1");
  pointSub().setPntValAndSta("st1.dev1.p1", 3.0, 0);
  dpcda_control::clearCallJournal();
  fbd_test::CLogCapture objCapture;

  pointSub().unsubscribePnt("st1", "dev1", "p2");
  EXPECT_TRUE(dpcda_control::getCallJournal().empty());
  // A store to a key without a subscription reports success yet creates no entry, as the read
  // after it shows.
  EXPECT_EQ(pointSub().setPntValAndSta("st1.dev1.p2", 7.0, 1), 0);
  EXPECT_EQ(read(pointSub(), "st1.dev1.p2"), kNotCached);
  EXPECT_EQ(read(pointSub(), "st1.dev1.p1"), (SValAndSta{0, 3.0, 0}));
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

TEST_F(PointSubTest, ResubscribingAfterTheLastUnsubscribeStartsFresh) {
  pointSub().subscribePnt("st1", "dev1", "p1");
  pointSub().setPntValAndSta("st1.dev1.p1", 9.0, 1);
  pointSub().unsubscribePnt("st1", "dev1", "p1");
  // The last unsubscribe removed the entry together with its 9.0, so this call builds a new one
  // instead of reviving the old value.
  pointSub().subscribePnt("st1", "dev1", "p1");
  EXPECT_EQ(read(pointSub(), "st1.dev1.p1"), kFresh);
}

TEST_F(PointSubTest, BatchWithDifferingSizesStoresNothingAndLogsTheCounts) {
  struct SCase {
    size_t nKeys, nValues, nStatuses;
    const char* pszText;
  };
  // The first three rows make a different list the short one each time. The last row shows that an
  // empty key list does not excuse a value without a key.
  const SCase arrCases[] = {
      {3, 3, 2, "批量设置中Key=[3],Value=[3],Status=[2]个数不匹配"},
      {3, 2, 3, "批量设置中Key=[3],Value=[2],Status=[3]个数不匹配"},
      {2, 3, 3, "批量设置中Key=[2],Value=[3],Status=[3]个数不匹配"},
      {0, 1, 0, "批量设置中Key=[0],Value=[1],Status=[0]个数不匹配"},
  };
  const std::vector<std::string> vecAllKeys{"s.d.p0", "s.d.p1", "s.d.p2"};
  for (const std::string& strKey : vecAllKeys) {
    // Dropping the four characters of "s.d." leaves the third part, so "s.d.p0" is subscribed as
    // "s", "d", "p0".
    pointSub().subscribePnt("s", "d", strKey.substr(4));
    pointSub().setPntValAndSta(strKey, 1.0, 0);
  }
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.pszText);
    fbd_test::CLogCapture objCapture;
    // A row's nKeys may not exceed the three entries of vecAllKeys, or the range would run past
    // its end.
    const std::vector<std::string> vecKeys(vecAllKeys.begin(), vecAllKeys.begin() + stCase.nKeys);
    EXPECT_EQ(pointSub().batchSetPntValAndSta(vecKeys, std::vector<double>(stCase.nValues, 5.0),
                                              std::vector<int>(stCase.nStatuses, 2)),
              1);
    // Every key must still hold 1.0 and 0. A 5.0 or a 2 here would mean that part of the batch was
    // stored before the sizes were compared.
    for (const std::string& strKey : vecAllKeys) {
      EXPECT_EQ(read(pointSub(), strKey), (SValAndSta{0, 1.0, 0}));
    }
    EXPECT_EQ(logDifference(objCapture, {{ERROR_LOG_LEVEL, stCase.pszText, "FbdPointSubImpl.cpp"}}),
              "");
  }
}

TEST_F(PointSubTest, BatchSkipsUnknownKeysAndTheLaterOfARepeatedKeyWins) {
  pointSub().subscribePnt("s", "d", "p1");
  pointSub().subscribePnt("s", "d", "p2");
  fbd_test::CLogCapture objCapture;
  // Three empty lists agree in size, so the call succeeds and changes nothing.
  EXPECT_EQ(pointSub().batchSetPntValAndSta({}, {}, {}), 0);
  EXPECT_EQ(read(pointSub(), "s.d.p1"), kFresh);

  // The batch is applied in order: s.d.p1 gets 1.0 with 10 and then 4.0 with 40. The unknown key
  // is passed over without shifting the pairs behind it, so s.d.p2 still gets 3.0 with 30.
  EXPECT_EQ(pointSub().batchSetPntValAndSta({"s.d.p1", "s.d.unknown", "s.d.p2", "s.d.p1"},
                                            {1.0, 2.0, 3.0, 4.0}, {10, 20, 30, 40}),
            0);
  EXPECT_EQ(read(pointSub(), "s.d.p1"), (SValAndSta{0, 4.0, 40}));
  EXPECT_EQ(read(pointSub(), "s.d.p2"), (SValAndSta{0, 3.0, 30}));
  EXPECT_EQ(read(pointSub(), "s.d.unknown"), kNotCached);
  EXPECT_EQ(logDifference(objCapture, {}), "");
}

TEST_F(PointSubTest, StoredEntryIsStaleOnlyAfterMoreThan5500MsAndStaysMarkedUntilStored) {
  pointSub().subscribePnt("s", "d", "single");
  pointSub().subscribePnt("s", "d", "batch1");
  pointSub().subscribePnt("s", "d", "batch2");
  pointSub().setPntValAndSta("s.d.single", 1.5, 1);
  pointSub().batchSetPntValAndSta({"s.d.batch1", "s.d.batch2"}, {2.5, 3.5}, {2, 3});

  // The age is now exactly 5500 ms, which is still within the limit, so the sweep must leave all
  // three entries as they are.
  setClockMs(kStartMs + 5500);
  pointSub().checkPntTimeout();
  EXPECT_EQ(read(pointSub(), "s.d.single"), (SValAndSta{0, 1.5, 1}));
  EXPECT_EQ(read(pointSub(), "s.d.batch1"), (SValAndSta{0, 2.5, 2}));
  EXPECT_EQ(read(pointSub(), "s.d.batch2"), (SValAndSta{0, 3.5, 3}));

  // A store between the sweeps dates only its own entry.
  pointSub().setPntValAndSta("s.d.batch2", 4.5, 3);
  // One millisecond later the two untouched entries are 5501 ms old and get marked, while batch2,
  // stored at 5500, is 1 ms old. Marked entries stay cached and still read with result 0.
  setClockMs(kStartMs + 5501);
  pointSub().checkPntTimeout();
  EXPECT_EQ(read(pointSub(), "s.d.single"), kFresh);
  EXPECT_EQ(read(pointSub(), "s.d.batch1"), kFresh);
  EXPECT_EQ(read(pointSub(), "s.d.batch2"), (SValAndSta{0, 4.5, 3}));

  pointSub().setPntValAndSta("s.d.single", 6.0, 1);
  // "single" was stored again at 5501 and is exactly 5500 ms old here, so it stays. "batch2" dates
  // from 5500, is 5501 ms old and is marked.
  setClockMs(kStartMs + 5501 + 5500);
  pointSub().checkPntTimeout();
  EXPECT_EQ(read(pointSub(), "s.d.single"), (SValAndSta{0, 6.0, 1}));
  EXPECT_EQ(read(pointSub(), "s.d.batch2"), kFresh);
}

TEST(PntInfo, TimeoutIsStrictlyMoreThan5500MsSinceTheLastStore) {
  struct SCase {
    long long llUpdateTimeMs, llClockMs;
    bool bTimeout;
  };
  const SCase arrCases[] = {
      {0, 5500, false},                    // never stored, clock just at the limit
      {0, 5501, true},                     // never stored, clock past it
      {kStartMs, kStartMs + 5500, false},  //
      {kStartMs, kStartMs + 5501, true},   //
      {kStartMs, kStartMs, false},         //
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(testing::Message() << stCase.llUpdateTimeMs << " at " << stCase.llClockMs);
    SPntInfo stPnt;
    stPnt.setValAndSta(8.0, 1);
    // Set after the store, so that the date from the row is the one isTimeout() compares with the
    // clock.
    stPnt.setUpdateTime(stCase.llUpdateTimeMs);
    setClockMs(stCase.llClockMs);
    EXPECT_EQ(stPnt.isTimeout(), stCase.bTimeout);
  }
  // This test runs without the fixture, so no TearDown gives the system clock back.
  os_control::useSystemInterruptTime();
}

TEST(PntInfo, MarkingKeepsTheUpdateTimeAndTheCountNeverGoesNegative) {
  SPntInfo stPnt;
  stPnt.setValAndSta(8.0, 1);
  stPnt.setUpdateTime(kStartMs);
  // Marking replaces value and status but leaves the date of the last store, so a marked entry
  // does not look freshly updated.
  stPnt.setTimeout();
  EXPECT_EQ(stPnt.dValue, 0.0);
  EXPECT_EQ(stPnt.nStatus, 4);
  EXPECT_EQ(stPnt.llUpdateTimeMs, kStartMs);

  stPnt.releaseRef();
  EXPECT_EQ(stPnt.nRefCount, 0);
  // This add and release end at 0 again, so the release before them left no debt that a later
  // subscriber would have to pay off.
  stPnt.addRef();
  stPnt.releaseRef();
  EXPECT_EQ(stPnt.nRefCount, 0);
}

TEST(MonotonicClock, ReadsTheInterruptTimeInWholeMilliseconds) {
  struct SCase {
    uint64_t ull100ns;
    long long llMs;
  };
  // The division rounds down: 9999 units are 0 ms, 10000 are 1 and 55019999 are 5501. The largest
  // uint64_t value must be divided before it turns signed; converted first it would be -1 and give
  // 0 instead of 1844674407370955.
  const SCase arrCases[] = {
      {0, 0}, {9999, 0}, {10000, 1}, {55019999, 5501}, {0xFFFFFFFFFFFFFFFFull, 1844674407370955LL}};
  for (const SCase& stCase : arrCases) {
    os_control::setTestInterruptTime(stCase.ull100ns);
    EXPECT_EQ(tqx_app::app_fbd::getMonotonicMsec(), stCase.llMs) << stCase.ull100ns;
  }
  os_control::useSystemInterruptTime();
  const long long llFirst = tqx_app::app_fbd::getMonotonicMsec();
  // Two reads may fall into the same millisecond, so equality has to be accepted.
  EXPECT_GE(tqx_app::app_fbd::getMonotonicMsec(), llFirst);
}

TEST_F(PointSubTest, InvokeDataProcPassesFlagNumberAndZeroAndReturnsTheResultUnchanged) {
  struct SCase {
    bool bFlag;
    int nNumber;
    int nResult;
  };
  const SCase arrCases[] = {{true, 42, -7}, {false, -3, 12345}, {false, 0, 0}};
  for (const SCase& stCase : arrCases) {
    dataproc_control::setExecDataProcResult(stCase.nResult);
    EXPECT_EQ(pointSub().invokeDataProc(stCase.bFlag, stCase.nNumber), stCase.nResult);
  }
  const std::vector<dataproc_control::SExecDataProcCall> vecCalls =
      dataproc_control::getExecDataProcCalls();
  // The journal was emptied in SetUp, so it holds one call per row, in row order, and the index
  // links each call to its row.
  ASSERT_EQ(vecCalls.size(), 3u);
  for (size_t i = 0; i < vecCalls.size(); ++i) {
    EXPECT_EQ(vecCalls[i].strAppName, "fbd_app");
    EXPECT_EQ(vecCalls[i].bWholeApp, arrCases[i].bFlag);
    EXPECT_EQ(vecCalls[i].nProcNo, arrCases[i].nNumber);
    EXPECT_EQ(vecCalls[i].nOption, 0);
  }
  // The preset result lives outside the fixture and would otherwise carry over into later tests.
  dataproc_control::setExecDataProcResult(0);
}

TEST_F(PointSubTest, LongKeySplitGivesTheCacheKeyOfItsLastThreeFields) {
  // Joining the last three fields must give back the tag. "d1.app.st1.a.b.c.p1" is subscribed as
  // "st1", "a.b.c", "p1" and stored under "st1.a.b.c.p1"; "...." is subscribed as three empty
  // parts under the key "..".
  for (const char* pszLongKey : {"d1.app.st1.dev.p1", "d1.app.st1.a.b.c.p1", "d1..st1..", "...."}) {
    SCOPED_TRACE(pszLongKey);
    tqx_app::app_fbd::SLongKeyIdTagInfo stKeyInfo;
    ASSERT_EQ(tqx_app::app_fbd::splitLongKeyIdTag(pszLongKey, stKeyInfo), 0);
    pointSub().subscribePnt(stKeyInfo.strThirdPart, stKeyInfo.strMiddlePart, stKeyInfo.strLastPart);
    pointSub().setPntValAndSta(stKeyInfo.strKeyIdTag, 1.25, 1);
    EXPECT_EQ(read(pointSub(), stKeyInfo.strKeyIdTag), (SValAndSta{0, 1.25, 1}));
  }
}

TEST_F(PointSubTest, FactoryKeepsOneInstanceWhileHeldAndStartsAnEmptyOneAfterRelease) {
  EXPECT_EQ(getFbdPointSubApiUseCount(), 0);
  boost::shared_ptr<CFbdPointSubApi> ptrFirst = getFbdPointSubApi();
  ASSERT_TRUE(ptrFirst);
  boost::shared_ptr<CFbdPointSubApi> ptrSecond = getFbdPointSubApi();
  EXPECT_EQ(ptrSecond.get(), ptrFirst.get());
  // The count covers the callers' pointers alone; a reference kept by the factory itself would
  // make it 3.
  EXPECT_EQ(getFbdPointSubApiUseCount(), 2);
  EXPECT_TRUE(dpcda_control::isGlobalThreadRunning());
  EXPECT_EQ(dataproc_control::getRequestedAppNames(), std::vector<std::string>{"fbd_app"});
  // Two requests for the interface led to one start: the second joined the running instance
  // without repeating the start-up.
  EXPECT_EQ(dataproc_control::getStartCallCount(), 1);
  ptrFirst->subscribePnt("s", "d", "p");
  ptrFirst->setPntValAndSta("s.d.p", 3.0, 1);

  ptrSecond.reset();
  EXPECT_EQ(getFbdPointSubApiUseCount(), 1);
  // No pause was recorded, so dropping one of two pointers did not begin the tear-down.
  EXPECT_TRUE(pauses().empty());
  ptrFirst.reset();
  EXPECT_EQ(getFbdPointSubApiUseCount(), 0);
  EXPECT_FALSE(dpcda_control::isGlobalThreadRunning());

  // pointSub() starts a new instance here, and the cache with its 3.0 went away with the old one.
  EXPECT_EQ(read(pointSub(), "s.d.p"), kNotCached);
}

TEST_F(PointSubTest, DestructorReleasesTheClientAndServiceThenPausesThenReleasesTheThread) {
  pointSub().subscribePnt("s", "d", "p");
  m_ptrPointSub.reset();

  const std::vector<SDpcdaCall> vecCalls = dpcda_control::getCallJournal();
  ASSERT_EQ(vecCalls.size(), 5u);
  EXPECT_EQ(vecCalls[0].enCall, EN_DPCDA_INIT_GLOBAL_THREAD);
  EXPECT_FALSE(vecCalls[0].bFlag);
  EXPECT_EQ(vecCalls[1].enCall, EN_DPCDA_CONSTRUCT);
  EXPECT_EQ(vecCalls[2].enCall, EN_DPCDA_SUBSCRIBE);
  EXPECT_EQ(vecCalls[3].enCall, EN_DPCDA_DESTRUCT);
  EXPECT_EQ(vecCalls[4].enCall, EN_DPCDA_RELEASE_GLOBAL_THREAD);
  // The cache's points are not unsubscribed one by one.
  EXPECT_TRUE(dpcda_control::getCallsOf(EN_DPCDA_UNSUBSCRIBE).empty());

  const std::vector<SPause> vecPauses = pauses();
  ASSERT_EQ(vecPauses.size(), 1u);
  EXPECT_EQ(vecPauses[0].nMs, 100u);
  // The pause saw four of the five calls, so the release of the global thread is the one that came
  // after it.
  ASSERT_EQ(vecPauses[0].vecCallsBefore.size(), 4u);
  EXPECT_EQ(vecPauses[0].vecCallsBefore.back().enCall, EN_DPCDA_DESTRUCT);
  EXPECT_EQ(vecPauses[0].nLiveServices, 0);
}

TEST_F(PointSubTest, EmptyApplicationNameIsPassedOnToTheDataProcessingService) {
  m_ptrSysInfo->setCurrentRunAppInfo(tqx_public::SRunAppInfo());
  fbd_test::CLogCapture objCapture;
  // The returned pointer is a temporary that dies with this statement, so the capture covers
  // start-up and tear-down alike. Start-up succeeds with the empty name, and the one expected
  // error comes from reading the unset record.
  ASSERT_TRUE(getFbdPointSubApi());
  EXPECT_EQ(dataproc_control::getRequestedAppNames(), std::vector<std::string>{""});
  EXPECT_EQ(logDifference(objCapture,
                          {{ERROR_LOG_LEVEL, "getCurrentRunAppInfo(): 尚未设置，检查程序！"}}),
            "");
}

// A start of the global thread that failed took no count of it, so only the later steps' failures
// give one back.
TEST_F(PointSubTest, FailedStartUpGivesNothingYetStillPausesAndReleasesWhatItTook) {
  struct SCase {
    const char* pszStep;
    std::function<void(PointSubTest&)> fnArrange;
    const char* pszText;  // null: no record
    size_t nClientsBuilt;
    size_t nThreadReleases;
  };
  // The rows follow the order of start-up. Failing at the global thread means no client was built
  // and nothing is released; each later failure happens with the client built and one count of the
  // thread to give back.
  const SCase arrCases[] = {
      {"global thread", [](PointSubTest&) { dpcda_control::failNextInitGlobalThread(1); },
       "初始化数据订阅服务接口失败", 0, 0},
      {"system information",
       [](PointSubTest& rTest) {
         // With the fixture's pointer gone, start-up has to create the system-information
         // interface itself, and that creation is the one made to fail.
         rTest.m_ptrSysInfo.reset();
         tqx_public::sysinfo_control::failNextCreateSysInfo(1);
       },
       nullptr, 1, 1},
      {"data-processing service", [](PointSubTest&) { dataproc_control::failNextGetInstance(1); },
       "创建数据处理接口失败", 1, 1},
      {"data-processing start", [](PointSubTest&) { dataproc_control::failNextStart(1, 5); },
       "初始化数据处理接口失败", 1, 1},
  };
  for (const SCase& stCase : arrCases) {
    SCOPED_TRACE(stCase.pszStep);
    dpcda_control::clearCallJournal();
    // Pauses pile up over the cases, also from the successful instance at the end of each one, so
    // the check compares with the count at this point.
    const size_t nPausesBefore = pauses().size();
    stCase.fnArrange(*this);
    // Opened after the failure was arranged, so only records from the start-up attempt and its
    // tear-down are compared.
    fbd_test::CLogCapture objCapture;

    EXPECT_FALSE(getFbdPointSubApi());
    EXPECT_EQ(getFbdPointSubApiUseCount(), 0);

    std::vector<fbd_test::SExpectedRecord> vecExpected;
    if (stCase.pszText != nullptr) {
      vecExpected.push_back({ERROR_LOG_LEVEL, stCase.pszText, "",
                             "int tqx_app::app_fbd::CFbdPointSubImpl::initialize()"});
    }
    EXPECT_EQ(logDifference(objCapture, vecExpected), "");
    EXPECT_EQ(dpcda_control::getCallsOf(EN_DPCDA_CONSTRUCT).size(), stCase.nClientsBuilt);
    EXPECT_EQ(dpcda_control::getCallsOf(EN_DPCDA_RELEASE_GLOBAL_THREAD).size(),
              stCase.nThreadReleases);
    // When nothing was released, the failed start of the thread is itself the last call in the
    // journal.
    EXPECT_EQ(dpcda_control::getCallJournal().back().enCall, stCase.nThreadReleases == 0
                                                                 ? EN_DPCDA_INIT_GLOBAL_THREAD
                                                                 : EN_DPCDA_RELEASE_GLOBAL_THREAD);
    EXPECT_EQ(pauses().size(), nPausesBefore + 1);
    EXPECT_EQ(pauses().back().nMs, 100u);
    EXPECT_FALSE(dpcda_control::isGlobalThreadRunning());
    EXPECT_EQ(dpcda_control::getLiveClientCount(), 0u);
    EXPECT_EQ(dataproc_control::getLiveServiceCount(), 0);

    // Nothing of the failed instance remains: the next call starts from the beginning.
    if (!m_ptrSysInfo) {
      // The system-information case dropped this pointer. It is taken again and given its record,
      // so that the retry below and the later cases find an application name.
      m_ptrSysInfo = tqx_app::app_fbd::getFbdSysInfoApi();
      tqx_public::SRunAppInfo stRunAppInfo;
      stRunAppInfo.strAppName = "fbd_app";
      m_ptrSysInfo->setCurrentRunAppInfo(stRunAppInfo);
    }
    // The pointer is local to the iteration, so this instance is torn down at its end and the next
    // case again starts with none.
    boost::shared_ptr<CFbdPointSubApi> ptrPointSub = getFbdPointSubApi();
    ASSERT_TRUE(ptrPointSub);
    EXPECT_TRUE(dpcda_control::isGlobalThreadRunning());
  }
}

// The global thread is counted by its users, so a failed start-up gives back only what it took:
// the count of another holder outlives the failed instance, be that holder the application itself
// or an instance started while the failed one is being torn down (after the factory let go of its
// lock, before the failed instance's release).
TEST_F(PointSubTest, FailedStartUpLeavesTheGlobalThreadOfOtherHoldersRunning) {
  struct SStep {
    const char* pszStep;
    std::function<void()> fnFail;
  };
  const SStep arrSteps[] = {
      {"global thread", [] { dpcda_control::failNextInitGlobalThread(1); }},
      {"data-processing start", [] { dataproc_control::failNextStart(1, 5); }},
  };
  for (const SStep& stStep : arrSteps) {
    for (const bool bOwnHolding : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << stStep.pszStep
                   << (bOwnHolding ? ", application's own" : ", started meanwhile"));
      ASSERT_FALSE(dpcda_control::isGlobalThreadRunning());
      if (bOwnHolding) {
        // Takes a count that does not belong to any instance. If the failed start-up released one
        // it never took, this count would be used up and the thread would stop.
        ASSERT_TRUE(tqx_service::CDpcdaForApp::initGlobalThread(false));
      }
      boost::shared_ptr<CFbdPointSubApi> ptrWorking;
      bool bStartDuringTeardown = !bOwnHolding;
      // Takes the place of the fixture's recorder and runs inside the failed instance's pause,
      // before that instance could release the thread.
      os_control::setSleepHook([&](uint32_t) {
        if (!bStartDuringTeardown) return;
        // Cleared before the factory is called, because the tear-down of ptrWorking later pauses
        // through this same hook and must not start another instance.
        bStartDuringTeardown = false;
        ptrWorking = getFbdPointSubApi();
      });
      // The failure is armed for one call, so the attempt below uses it up and the instance
      // started from the hook succeeds.
      stStep.fnFail();
      EXPECT_FALSE(getFbdPointSubApi());
      if (!bOwnHolding) {
        ASSERT_TRUE(ptrWorking);
      }
      EXPECT_TRUE(dpcda_control::isGlobalThreadRunning());

      if (bOwnHolding) {
        EXPECT_TRUE(tqx_service::CDpcdaForApp::releaseGlobalThread());
      } else {
        ptrWorking.reset();
      }
      EXPECT_FALSE(dpcda_control::isGlobalThreadRunning()) << "a count was left behind";
      // The hook refers to locals of this iteration, so it must be gone before they go out of
      // scope, and after ptrWorking has finished its own pause.
      os_control::setSleepHook(nullptr);
    }
  }
}

// Stores, sweeps and reads race on the same entries while the clock moves on. Every store writes
// a status derived from its value, so a reader must see a pair that one store wrote or the stale
// mark, never a mix. Meanwhile threads churn subscriptions of a point that the main thread keeps
// subscribed, so its entry must survive and never be unsubscribed at the platform.
TEST_F(PointSubTest, ConcurrentStoresSweepsReadsAndSubscriptionsKeepEntriesWhole) {
  constexpr int kIterations = 2000;
  const std::vector<std::string> vecKeys{"s.d.p0", "s.d.p1", "s.d.p2", "s.d.p3"};
  for (const std::string& strKey : vecKeys) pointSub().subscribePnt("s", "d", strKey.substr(4));
  pointSub().subscribePnt("s", "d", "held");
  // Taken once on the main thread: pointSub() may assign the fixture's pointer, so the workers use
  // this reference instead of calling it.
  CFbdPointSubApi& rPointSub = pointSub();
  // The result lies between 10 and 1009 for the values used here and so never equals the stale
  // status 4. The value 100007 gives 17, so finding it with status 18 proves a mix of two stores.
  auto statusOf = [](double dValue) { return 10 + static_cast<int>(dValue) % 1000; };
  std::atomic<int> nTornReads{0};
  std::atomic<int> nMissingReads{0};
  fbd_test::CLogCapture objCapture;

  std::vector<std::thread> vecThreads;
  for (int nWriter = 0; nWriter < 2; ++nWriter) {
    vecThreads.emplace_back([&, nWriter] {
      for (int i = 0; i < kIterations; ++i) {
        const double dValue = nWriter * 100000 + i;
        rPointSub.setPntValAndSta(vecKeys[i % vecKeys.size()], dValue, statusOf(dValue));
      }
    });
    vecThreads.emplace_back([&, nWriter] {
      for (int i = 0; i < kIterations; ++i) {
        // Batches write from 500000 and 600000 upwards and single stores from 0 and 100000. With
        // 2000 iterations each, these ranges do not overlap.
        const double dValue = 500000 + nWriter * 100000 + i;
        rPointSub.batchSetPntValAndSta(vecKeys, std::vector<double>(vecKeys.size(), dValue),
                                       std::vector<int>(vecKeys.size(), statusOf(dValue)));
      }
    });
    vecThreads.emplace_back([&] {
      for (int i = 0; i < kIterations; ++i) {
        double dValue = 0.0;
        int nStatus = 0;
        // These keys stay subscribed throughout, so a failed read means that an entry vanished.
        // The pair 0.0 with 4 is the stale mark and is accepted as whole.
        if (rPointSub.getPntValAndSta(vecKeys[i % vecKeys.size()], dValue, nStatus) != 0) {
          ++nMissingReads;
        } else if (!(dValue == 0.0 && nStatus == 4) && nStatus != statusOf(dValue)) {
          ++nTornReads;
        }
      }
    });
    // Two such threads run. Together with the main thread's subscription the count of "held" moves
    // between 1 and 3 and never reaches 0.
    vecThreads.emplace_back([&] {
      for (int i = 0; i < kIterations; ++i) {
        rPointSub.subscribePnt("s", "d", "held");
        rPointSub.unsubscribePnt("s", "d", "held");
      }
    });
  }
  vecThreads.emplace_back([&] {
    for (int i = 0; i < kIterations; ++i) {
      // Each sweep comes 1000 ms later, so an entry becomes stale at the sixth sweep without a
      // store, at 6000 ms. That lets marking compete with the stores.
      os_control::advanceTestInterruptTime(1000 * k100nsPerMs);
      rPointSub.checkPntTimeout();
    }
  });
  for (std::thread& objThread : vecThreads) objThread.join();

  EXPECT_EQ(nTornReads.load(), 0);
  EXPECT_EQ(nMissingReads.load(), 0);
  EXPECT_EQ(logDifference(objCapture, {}), "");
  // Nothing is ever stored under this key, so the surviving entry still reads as fresh.
  EXPECT_EQ(read(rPointSub, "s.d.held"), kFresh);
  EXPECT_TRUE(dpcda_control::getCallsOf(EN_DPCDA_UNSUBSCRIBE).empty());
  // Every subscribe call reaches the platform: 4 keys, 1 for "held" and 2 times 2000 from the
  // churning threads make 4005.
  EXPECT_EQ(dpcda_control::getCallsOf(EN_DPCDA_SUBSCRIBE).size(),
            vecKeys.size() + 1 + 2 * kIterations);
  // This gives up the last count, so the platform now gets the one unsubscribe that the churn must
  // not have caused.
  rPointSub.unsubscribePnt("s", "d", "held");
  EXPECT_EQ(partsOf(dpcda_control::getCallsOf(EN_DPCDA_UNSUBSCRIBE)),
            (std::vector<TPointName>{{"s", "d", "held"}}));
  EXPECT_EQ(read(rPointSub, "s.d.held"), kNotCached);
}

}  // namespace
