// Allocation failures: for k = 1, 2, ... the k-th allocation of an operation throws std::bad_alloc,
// until the operation completes. After each failure the exception must have reached the caller,
// nothing may leak (LeakSanitizer in the asan build) or be freed twice (AddressSanitizer), no
// record may be owned by both the caller's message and a table, and the state must answer its
// queries consistently. Where an operation stores record by record, a failure may leave it
// partly done: the records stored so far stay, in order; a record already taken from the message
// but not yet stored is freed with the operation's local list.
//
// This program replaces the global operator new and delete. The replacements allocate with malloc
// and free with free, which AddressSanitizer intercepts, so its leak and double-free detection
// still sees every block; only its new/delete mismatch check is given up. The failure is armed per
// thread, so the platform stand-ins' own threads never see an injected failure. The over-aligned
// forms are replaced too (the tables' locks keep their counters on cache lines of their own), so
// that creating a lock is one of the failing points like any other allocation.
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "alarm_client/AlarmDataMng.h"
#include "alarm_client/ItlAlmDataMng.h"
#include "alarm_server_api/AlmApiControl.h"
#include "app_fbd/FbdAlarmCltApi.h"
#include "app_fbd/FbdAlarmSrcApi.h"
#include "app_fbd/FbdDiagDataApi.h"
#include "app_fbd/FbdPointSubApi.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "data_process_api/DataProcessControl.h"
#include "dp_chg_data_api/DpcdaControl.h"
#include "os_api/OsControl.h"
#include "support/Builders.h"
#include "support/DiagStoreFixture.h"
#include "support/RunningApp.h"

namespace {

// Allocations of this thread still to go before the failing one; 0 when no failure is armed.
thread_local long t_nAllocationsBeforeFailure = 0;

void* allocate(std::size_t nSize) {
  if (t_nAllocationsBeforeFailure > 0 && --t_nAllocationsBeforeFailure == 0) {
    throw std::bad_alloc();
  }
  if (void* pBlock = std::malloc(nSize == 0 ? 1 : nSize)) return pBlock;
  throw std::bad_alloc();
}

void* allocateNoThrow(std::size_t nSize) noexcept {
  try {
    return allocate(nSize);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* allocateAligned(std::size_t nSize, std::align_val_t eAlignment) {
  if (t_nAllocationsBeforeFailure > 0 && --t_nAllocationsBeforeFailure == 0) {
    throw std::bad_alloc();
  }
  const std::size_t nAlignment = static_cast<std::size_t>(eAlignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t nRounded =
      (std::max<std::size_t>(nSize, 1) + nAlignment - 1) / nAlignment * nAlignment;
  if (void* pBlock = std::aligned_alloc(nAlignment, nRounded)) return pBlock;
  throw std::bad_alloc();
}

void* allocateAlignedNoThrow(std::size_t nSize, std::align_val_t eAlignment) noexcept {
  try {
    return allocateAligned(nSize, eAlignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t nSize) { return allocate(nSize); }
void* operator new[](std::size_t nSize) { return allocate(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept {
  return allocateNoThrow(nSize);
}
void* operator new[](std::size_t nSize, const std::nothrow_t&) noexcept {
  return allocateNoThrow(nSize);
}
void operator delete(void* pBlock) noexcept { std::free(pBlock); }
void operator delete[](void* pBlock) noexcept { std::free(pBlock); }
void operator delete(void* pBlock, std::size_t) noexcept { std::free(pBlock); }
void operator delete[](void* pBlock, std::size_t) noexcept { std::free(pBlock); }
void operator delete(void* pBlock, const std::nothrow_t&) noexcept { std::free(pBlock); }
void operator delete[](void* pBlock, const std::nothrow_t&) noexcept { std::free(pBlock); }
void* operator new(std::size_t nSize, std::align_val_t eAlignment) {
  return allocateAligned(nSize, eAlignment);
}
void* operator new[](std::size_t nSize, std::align_val_t eAlignment) {
  return allocateAligned(nSize, eAlignment);
}
void* operator new(std::size_t nSize, std::align_val_t eAlignment, const std::nothrow_t&) noexcept {
  return allocateAlignedNoThrow(nSize, eAlignment);
}
void* operator new[](std::size_t nSize, std::align_val_t eAlignment,
                     const std::nothrow_t&) noexcept {
  return allocateAlignedNoThrow(nSize, eAlignment);
}
void operator delete(void* pBlock, std::align_val_t) noexcept { std::free(pBlock); }
void operator delete[](void* pBlock, std::align_val_t) noexcept { std::free(pBlock); }
void operator delete(void* pBlock, std::size_t, std::align_val_t) noexcept { std::free(pBlock); }
void operator delete[](void* pBlock, std::size_t, std::align_val_t) noexcept { std::free(pBlock); }
void operator delete(void* pBlock, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(pBlock);
}
void operator delete[](void* pBlock, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(pBlock);
}

namespace {

// Runs one round per k = 1, 2, ...: fnSetUp builds the state (no failure armed), fnOperation runs
// with the k-th allocation failing, fnCheck judges the state (told whether the operation threw).
// Stops at the first k that the operation completes with; returns the number of failing points.
long sweepAllocationFailures(const std::function<void()>& fnSetUp,
                             const std::function<void()>& fnOperation,
                             const std::function<void(bool)>& fnCheck) {
  for (long k = 1;; ++k) {
    fnSetUp();
    bool bThrew = false;
    t_nAllocationsBeforeFailure = k;
    try {
      fnOperation();
    } catch (const std::bad_alloc&) {
      bThrew = true;
    }
    const bool bFailureInjected = t_nAllocationsBeforeFailure == 0;
    t_nAllocationsBeforeFailure = 0;
    SCOPED_TRACE("allocation " + std::to_string(k));
    // An injected failure that does not reach the caller was swallowed somewhere: reported as
    // success although the operation failed.
    EXPECT_EQ(bThrew, bFailureInjected);
    fnCheck(bThrew);
    if (!bFailureInjected || ::testing::Test::HasFailure()) {
      std::cout << "allocation failure points tried: " << k - 1 << "\n";
      return k - 1;
    }
  }
}

// Leaks found now, in the asan build; the allocations of a sweep are all freed or still held by
// live objects when it ends.
void expectNoLeak() {
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

// A running application on a test clock.
class AllocFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tqx_os::os_control::setTestInterruptTime(10000000);
    ASSERT_TRUE(m_objApp.ready());
    // The message library builds its descriptors once per process, at the first text print, and
    // does not survive an allocation failure in the middle of that: build them before any failure
    // is injected, as any long-running application has long done.
    std::string strText;
    google::protobuf::TextFormat::PrintToString(tqx_idlfile::SAlmInfoToAlmClt(), &strText);
  }

  void TearDown() override {
    tqx_os::os_control::useSystemInterruptTime();
    expectNoLeak();
  }

  fbd_test::CRunningApp m_objApp{"fbd_alloc", 3, 9};
};

// The number of subscriptions the cache counts for the point: unsubscribes until the platform is
// called, which ends the point.
int countSubscriptions(tqx_app::app_fbd::CFbdPointSubApi& rPointSub,
                       const std::vector<std::string>& vecParts) {
  using tqx_service::dpcda_control::EN_DPCDA_UNSUBSCRIBE;
  double dValue = 0.0;
  int nStatus = 0;
  const std::string strKey = vecParts[0] + "." + vecParts[1] + "." + vecParts[2];
  if (rPointSub.getPntValAndSta(strKey, dValue, nStatus) != 0) return 0;
  const size_t nBefore = tqx_service::dpcda_control::getCallsOf(EN_DPCDA_UNSUBSCRIBE).size();
  for (int nCount = 1; nCount < 1000; ++nCount) {
    rPointSub.unsubscribePnt(vecParts[0], vecParts[1], vecParts[2]);
    if (tqx_service::dpcda_control::getCallsOf(EN_DPCDA_UNSUBSCRIBE).size() > nBefore) {
      return nCount;
    }
  }
  return -1;
}

// A failed subscribe leaves the cache as it was: a known point keeps its value and count, a new
// point is either absent or fresh with one subscription, never half made.
TEST_F(AllocFailureTest, SubscribeLeavesTheCacheWhollyBeforeOrAfter) {
  // Names too long for the short-string buffer, so building the key allocates.
  const std::vector<std::string> vecKnown = {"st1", std::string(40, 'd'), "p1"};
  const std::vector<std::string> vecNew = {std::string(300, 'n'), "dev2", "p2"};
  const std::string strKnownKey = vecKnown[0] + "." + vecKnown[1] + "." + vecKnown[2];
  for (const std::vector<std::string>* pParts : {&vecKnown, &vecNew}) {
    const std::vector<std::string>& vecParts = *pParts;
    const std::string strKey = vecParts[0] + "." + vecParts[1] + "." + vecParts[2];
    SCOPED_TRACE(strKey.substr(0, 20));
    boost::shared_ptr<tqx_app::app_fbd::CFbdPointSubApi> ptrPointSub;
    const long nPoints = sweepAllocationFailures(
        [&] {
          ptrPointSub.reset();
          ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
          ASSERT_TRUE(ptrPointSub);
          ptrPointSub->subscribePnt(vecKnown[0], vecKnown[1], vecKnown[2]);
          ptrPointSub->setPntValAndSta(strKnownKey, 12.5, 1);
        },
        [&] { ptrPointSub->subscribePnt(vecParts[0], vecParts[1], vecParts[2]); },
        [&](bool bThrew) {
          double dValue = -1.0;
          int nStatus = -1;
          // The point that was there before keeps its value either way.
          EXPECT_EQ(ptrPointSub->getPntValAndSta(strKnownKey, dValue, nStatus), 0);
          EXPECT_EQ(dValue, 12.5);
          const int nResult = ptrPointSub->getPntValAndSta(strKey, dValue, nStatus);
          const int nCount = countSubscriptions(*ptrPointSub, vecParts);
          if (&vecParts == &vecKnown) {
            EXPECT_EQ(nResult, 0);
            EXPECT_EQ(nStatus, 1);
            EXPECT_EQ(nCount, bThrew ? 1 : 2);
          } else if (nResult == 0) {
            EXPECT_EQ(dValue, 0.0);
            EXPECT_EQ(nStatus, 4);
            EXPECT_EQ(nCount, 1);
            EXPECT_FALSE(bThrew);
          } else {
            EXPECT_EQ(nCount, 0);
            EXPECT_TRUE(bThrew);
          }
        });
    EXPECT_GT(nPoints, 0);
    ptrPointSub.reset();
  }
}

// A start-up that fails midway leaves nothing behind, and the next call of the factory works.
TEST_F(AllocFailureTest, FactoriesThatFailMidwayLeaveNoInstanceThreadOrServiceBehind) {
  struct SFactory {
    const char* szName;
    std::function<bool()> fnCreateAndHold;
    std::function<void()> fnRelease;
  };
  boost::shared_ptr<tqx_app::app_fbd::CFbdPointSubApi> ptrPointSub;
  boost::shared_ptr<tqx_app::app_fbd::CFbdAlarmSrcApi> ptrAlarmSrc;
  boost::shared_ptr<tqx_app::app_fbd::CFbdAlarmCltApi> ptrAlarmClient;
  boost::shared_ptr<tqx_app::app_fbd::CFbdDiagDataApi> ptrStore;
  const SFactory arrFactories[] = {
      {"point subscription",
       [&] { return static_cast<bool>(ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi()); },
       [&] { ptrPointSub.reset(); }},
      {"alarm source",
       [&] { return static_cast<bool>(ptrAlarmSrc = tqx_app::app_fbd::getFbdAlarmSrcApi()); },
       [&] { ptrAlarmSrc.reset(); }},
      {"alarm client",
       [&] { return static_cast<bool>(ptrAlarmClient = tqx_app::app_fbd::getFbdAlarmCltApi()); },
       [&] { ptrAlarmClient.reset(); }},
      {"diagnostic-data store",
       [&] { return static_cast<bool>(ptrStore = tqx_app::app_fbd::getFbdDiagDataApi()); },
       [&] { ptrStore.reset(); }},
  };
  for (const SFactory& stFactory : arrFactories) {
    SCOPED_TRACE(stFactory.szName);
    const long nPoints = sweepAllocationFailures(
        [&] { stFactory.fnRelease(); }, [&] { EXPECT_TRUE(stFactory.fnCreateAndHold()); },
        [&](bool bThrew) {
          if (!bThrew) return;
          // Nothing of the failed start-up is left running, and the next call starts afresh.
          EXPECT_EQ(tqx_app::app_fbd::getFbdPointSubApiUseCount(), 0);
          EXPECT_EQ(tqx_app::app_fbd::getFbdAlarmCltApiUseCount(), 0);
          EXPECT_FALSE(tqx_service::dpcda_control::isGlobalThreadRunning());
          EXPECT_EQ(tqx_service::dpcda_control::getLiveClientCount(), 0u);
          EXPECT_EQ(tqx_service::dataproc_control::getLiveServiceCount(), 0);
          EXPECT_TRUE(stFactory.fnCreateAndHold());
          stFactory.fnRelease();
        });
    EXPECT_GT(nPoints, 0);
    stFactory.fnRelease();
  }
}

using tqx_app::app_fbd::CAlarmDataMng;
using tqx_app::app_fbd::SFbdAlarmInfo;

struct SRecordSpec {
  const char* szUuid;
  int nDomainId;
  int nLogicState;
};

// Records with texts too long for the short-string buffer, so that every copy allocates.
tqx_idlfile::SAlmCltAddAlm makeAlarms(std::initializer_list<SRecordSpec> lstSpecs,
                                      long long llTimeStamp) {
  tqx_idlfile::SAlmCltAddAlm stMsg;
  for (const SRecordSpec& stSpec : lstSpecs) {
    tqx_idlfile::SAlmInfoToAlmClt& rAlm = *stMsg.add_alm_info();
    rAlm.set_uuid_base64(stSpec.szUuid);
    rAlm.set_domain_id(stSpec.nDomainId);
    rAlm.set_logic_state(static_cast<tqx_idlfile::enAlmLogicState>(stSpec.nLogicState));
    rAlm.set_key_id_tag("station.bay.breaker.position");
    rAlm.set_alm_type(1);
    rAlm.set_time_stamp(llTimeStamp);
    rAlm.set_content(std::string(64, 'c') + stSpec.szUuid);
  }
  return stMsg;
}

std::vector<const void*> recordAddresses(const tqx_idlfile::SAlmCltAddAlm& stMsg) {
  std::vector<const void*> vecAddresses;
  for (const auto& rAlm : stMsg.alm_info()) vecAddresses.push_back(&rAlm);
  return vecAddresses;
}

// No record is owned by both the message and the table; the uuids the table lists in arrival
// order are exactly those it finds, and its newest alarm is the last of them.
void expectOwnedOnceAndConsistent(const CAlarmDataMng& rTable,
                                  const tqx_idlfile::SAlmCltAddAlm& stMsg,
                                  const std::vector<const void*>& vecBefore,
                                  const std::vector<std::string>& vecUuids) {
  const std::vector<const void*> vecInMessage = recordAddresses(stMsg);
  std::set<const void*> setInTable;
  std::set<std::string> setFound;
  for (const std::string& strUuid : vecUuids) {
    SFbdAlarmInfo stFound;
    if (rTable.getAlarmByUuid(strUuid, stFound) == 0) {
      setInTable.insert(stFound.ptrAlm.get());
      setFound.insert(strUuid);
    }
  }
  for (const void* pRecord : vecBefore) {
    const bool bInMessage =
        std::find(vecInMessage.begin(), vecInMessage.end(), pRecord) != vecInMessage.end();
    EXPECT_FALSE(bInMessage && setInTable.count(pRecord) != 0) << "a record owned twice";
  }
  SFbdAlarmInfo stNewest;
  std::vector<SFbdAlarmInfo> vecListed;
  rTable.getAlarmsAfter(SFbdAlarmInfo(), vecListed, stNewest);
  std::set<std::string> setListed;
  for (const SFbdAlarmInfo& stAlarm : vecListed) setListed.insert(stAlarm.getUuidBase64());
  EXPECT_EQ(setListed, setFound);
  if (!vecListed.empty()) {
    EXPECT_TRUE(stNewest.ptrAlm == vecListed.back().ptrAlm);
  }
}

// What one round of an alarm-table sweep works on: a fresh table, the message the operation takes
// and the addresses of that message's records before it.
struct SAlarmTableRound {
  std::unique_ptr<CAlarmDataMng> ptrTable;
  tqx_idlfile::SAlmCltAddAlm stMsg;
  std::vector<const void*> vecBefore;

  CAlarmDataMng& freshTable() {
    ptrTable.reset(new CAlarmDataMng);
    return *ptrTable;
  }
  void setMessage(const tqx_idlfile::SAlmCltAddAlm& stNew) {
    stMsg = stNew;
    vecBefore = recordAddresses(stMsg);
  }
};

int stateOf(const CAlarmDataMng& rTable, const std::string& strUuid) {
  SFbdAlarmInfo stFound;
  return rTable.getAlarmByUuid(strUuid, stFound) == 0 ? stFound.ptrAlm->logic_state() : -1;
}

// An add that fails midway: the stored alarms keep their states, the new ones that made it in
// keep the message's order, nothing is owned twice; a completed add takes every record over.
TEST_F(AllocFailureTest, AddAlarmOwnsEveryRecordOnceWhereverItFails) {
  const std::vector<std::string> vecUuids = {"old", "dup", "n1", "n2", "n3"};
  SAlarmTableRound stRound;
  const long nPoints = sweepAllocationFailures(
      [&] {
        tqx_idlfile::SAlmCltAddAlm stStored = makeAlarms({{"old", 1, 0}, {"dup", 1, 0}}, 1);
        stRound.freshTable().addAlarm(stStored);
        // A new alarm, a known uuid (refused), a return state that marks, another domain.
        stRound.setMessage(
            makeAlarms({{"n1", 1, 0}, {"dup", 1, 2}, {"n2", 1, 3}, {"n3", 2, 0}}, 2));
      },
      [&] { stRound.ptrTable->addAlarm(stRound.stMsg); },
      [&](bool bThrew) {
        const CAlarmDataMng& rTable = *stRound.ptrTable;
        expectOwnedOnceAndConsistent(rTable, stRound.stMsg, stRound.vecBefore, vecUuids);
        EXPECT_EQ(stateOf(rTable, "old"), 0);
        EXPECT_EQ(stateOf(rTable, "dup"), 0);
        SFbdAlarmInfo stNewest;
        std::vector<SFbdAlarmInfo> vecListed;
        rTable.getAlarmsAfter(SFbdAlarmInfo(), vecListed, stNewest);
        std::vector<std::string> vecOrder;
        for (const SFbdAlarmInfo& stAlarm : vecListed) vecOrder.push_back(stAlarm.getUuidBase64());
        const std::vector<std::string> vecFull = {"old", "dup", "n1", "n2", "n3"};
        ASSERT_LE(vecOrder.size(), vecFull.size());
        EXPECT_TRUE(std::equal(vecOrder.begin(), vecOrder.end(), vecFull.begin()));
        if (!bThrew) {
          EXPECT_EQ(stRound.stMsg.alm_info_size(), 0);
          EXPECT_EQ(vecOrder, vecFull);
          SFbdAlarmInfo stOld;
          rTable.getAlarmByUuid("old", stOld);
          EXPECT_TRUE(rTable.isAlarmReturned(stOld));
        }
      });
  EXPECT_GT(nPoints, 0);
}

// A full synchronisation that fails midway: the other domain is untouched, nothing is owned twice;
// a completed one copies the carried state, inserts the new alarm and sweeps the one not carried.
TEST_F(AllocFailureTest, FullSyncOwnsEveryRecordOnceWhereverItFails) {
  const std::vector<std::string> vecUuids = {"a", "b", "c", "n1", "n2"};
  SAlarmTableRound stRound;
  const long nPoints = sweepAllocationFailures(
      [&] {
        CAlarmDataMng& rTable = stRound.freshTable();
        const long long llAfterStart = rTable.getStartTimeMs() + 1;
        tqx_idlfile::SAlmCltAddAlm stStored = makeAlarms({{"a", 1, 0}, {"b", 1, 0}}, llAfterStart);
        rTable.addAlarm(stStored);
        tqx_idlfile::SAlmCltAddAlm stOther = makeAlarms({{"c", 2, 1}}, 1);
        rTable.addAlarm(stOther);
        stRound.setMessage(makeAlarms({{"a", 1, 2}, {"n1", 1, 0}, {"n2", 2, 0}}, llAfterStart));
      },
      [&] { stRound.ptrTable->setAlarmFullSync(1, stRound.stMsg); },
      [&](bool bThrew) {
        const CAlarmDataMng& rTable = *stRound.ptrTable;
        expectOwnedOnceAndConsistent(rTable, stRound.stMsg, stRound.vecBefore, vecUuids);
        EXPECT_EQ(stateOf(rTable, "c"), 1);
        const int nStateOfA = stateOf(rTable, "a");
        EXPECT_TRUE(nStateOfA == 0 || nStateOfA == 2) << nStateOfA;
        if (!bThrew) {
          EXPECT_EQ(stRound.stMsg.alm_info_size(), 0);
          EXPECT_EQ(nStateOfA, 2);
          EXPECT_EQ(stateOf(rTable, "b"), -1);
          EXPECT_EQ(stateOf(rTable, "n1"), 0);
          EXPECT_EQ(stateOf(rTable, "n2"), 0);
        }
      });
  EXPECT_GT(nPoints, 0);
}

using tqx_app::app_fbd::CItlAlmDataMng;
using tqx_app::app_fbd::SFbdItlAlmInfo;

struct SItlSpec {
  const char* szUuid;
  int nDomainId;
  std::vector<const char*> vecRawUuids;
};

tqx_idlfile::SIntelliAlmAdd makeItlAlarms(const std::vector<SItlSpec>& vecSpecs) {
  tqx_idlfile::SIntelliAlmAdd stMsg;
  for (const SItlSpec& stSpec : vecSpecs) {
    tqx_idlfile::SIntelliAlmInfo& rAlm = *stMsg.add_alm_info();
    rAlm.set_uuid_base64(stSpec.szUuid);
    rAlm.set_domain_id(stSpec.nDomainId);
    for (const char* szRaw : stSpec.vecRawUuids) rAlm.add_raw_alm_uuid(szRaw);
    rAlm.set_content(std::string(64, 'c') + stSpec.szUuid);
  }
  return stMsg;
}

// Raw uuids long enough to allocate when copied.
std::string rawUuid(int n) { return "raw-alarm-uuid-of-some-length-" + std::to_string(n); }

// No record is owned by both the message and the table, and every link the table answers leads
// to a message that names that raw alarm.
void expectItlOwnedOnceAndConsistent(const CItlAlmDataMng& rTable,
                                     const tqx_idlfile::SIntelliAlmAdd& stMsg,
                                     const std::vector<const void*>& vecBefore) {
  std::vector<const void*> vecInMessage;
  for (const auto& rAlm : stMsg.alm_info()) vecInMessage.push_back(&rAlm);
  std::set<const void*> setInTable;
  for (int n = 0; n < 8; ++n) {
    SFbdItlAlmInfo stFound;
    if (rTable.getItlAlmByRawAlm(fbd_test::makeRawAlarm(rawUuid(n)), stFound) != 0) continue;
    setInTable.insert(stFound.ptrItlAlm.get());
    const auto& rRaws = stFound.ptrItlAlm->raw_alm_uuid();
    EXPECT_NE(std::find(rRaws.begin(), rRaws.end(), rawUuid(n)), rRaws.end());
  }
  for (const void* pRecord : vecBefore) {
    const bool bInMessage =
        std::find(vecInMessage.begin(), vecInMessage.end(), pRecord) != vecInMessage.end();
    EXPECT_FALSE(bInMessage && setInTable.count(pRecord) != 0) << "a record owned twice";
  }
}

// Additions and full synchronisations of intelligent alarms that fail midway: links already made
// stay consistent, the stored alarm of the other domain stays, nothing is owned twice; completed,
// every raw alarm not linked before is linked to its record.
TEST_F(AllocFailureTest, IntelligentAlarmsOwnEveryRecordOnceWhereverItFails) {
  for (const bool bFullSync : {false, true}) {
    SCOPED_TRACE(bFullSync ? "setItlAlmFullSync" : "addItlAlm");
    std::unique_ptr<CItlAlmDataMng> ptrTable;
    tqx_idlfile::SIntelliAlmAdd stMsg;
    std::vector<const void*> vecBefore;
    const std::string r0 = rawUuid(0), r1 = rawUuid(1), r2 = rawUuid(2), r3 = rawUuid(3),
                      r4 = rawUuid(4);
    const long nPoints = sweepAllocationFailures(
        [&] {
          ptrTable.reset(new CItlAlmDataMng);
          tqx_idlfile::SIntelliAlmAdd stStored =
              makeItlAlarms({{"other", 2, {r0.c_str()}}, {"old", 1, {r1.c_str()}}});
          ptrTable->addItlAlm(stStored);
          // A raw alarm linked elsewhere (refused), new ones, one listed twice, another domain.
          stMsg = makeItlAlarms({{"n1", 1, {r0.c_str(), r2.c_str(), r2.c_str()}},
                                 {"n2", 1, {r3.c_str()}},
                                 {"n3", 3, {r4.c_str()}}});
          vecBefore.clear();
          for (const auto& rAlm : stMsg.alm_info()) vecBefore.push_back(&rAlm);
        },
        [&] {
          if (bFullSync) {
            ptrTable->setItlAlmFullSync(1, stMsg);
          } else {
            ptrTable->addItlAlm(stMsg);
          }
        },
        [&](bool bThrew) {
          expectItlOwnedOnceAndConsistent(*ptrTable, stMsg, vecBefore);
          SFbdItlAlmInfo stOther;
          EXPECT_EQ(ptrTable->getItlAlmByUuid("other", stOther), 0);
          if (!bThrew) {
            EXPECT_EQ(stMsg.alm_info_size(), 0);
            for (const char* szUuid : {"n1", "n2", "n3"}) {
              SFbdItlAlmInfo stFound;
              EXPECT_EQ(ptrTable->getItlAlmByUuid(szUuid, stFound), 0) << szUuid;
            }
            SFbdItlAlmInfo stOld;
            EXPECT_EQ(ptrTable->getItlAlmByUuid("old", stOld), bFullSync ? 1 : 0);
          }
        });
    EXPECT_GT(nPoints, 0);
  }
}

// A group insertion that fails midway: every record is either stored (the very object the
// application holds) or not, the records already stored stay, the caller's vectors are untouched;
// completed, every new record is stored and the duplicate refused.
TEST_F(AllocFailureTest, GroupInsertionStoresEachRecordWhollyOrNot) {
  using fbd_test::modInfo;
  using fbd_test::outputKey;
  using tqx_app::app_fbd::SFbdGroupData;
  using tqx_app::app_fbd::SFbdValueKey;
  const std::string strDiagram(40, 'd');  // long enough that copies of it allocate
  boost::shared_ptr<tqx_app::app_fbd::CFbdDiagDataApi> ptrStore;
  SFbdGroupData stGroup;
  const auto ptrStoredOutput = fbd_test::modOutput(outputKey(strDiagram, "stored", 1));
  const long nPoints = sweepAllocationFailures(
      [&] {
        ptrStore.reset();
        ptrStore = tqx_app::app_fbd::getFbdDiagDataApi();
        ASSERT_TRUE(ptrStore);
        SFbdGroupData stFirst;
        stFirst.vecModOutput = {ptrStoredOutput};
        ptrStore->insertAllDataByGroup(fbd_test::groupInfo(1, "first"), stFirst);
        stGroup = SFbdGroupData();
        stGroup.vecModInfo = {modInfo(2, strDiagram, "m1"), modInfo(2, strDiagram, "m2")};
        stGroup.vecModInput = {fbd_test::modInput(fbd_test::inputKey(strDiagram, "m1", 1),
                                                  outputKey(strDiagram, "m2", 1))};
        stGroup.vecModOutput = {fbd_test::modOutput(outputKey(strDiagram, "m1", 1)),
                                fbd_test::modOutput(outputKey(strDiagram, "stored", 1)),
                                fbd_test::modOutput(outputKey(strDiagram, "m2", 1))};
        stGroup.vecModProperty = {
            fbd_test::modProperty(fbd_test::propKey(strDiagram, "m1", "unit"), "kV")};
      },
      [&] { ptrStore->insertAllDataByGroup(fbd_test::groupInfo(2, "second"), stGroup); },
      [&](bool bThrew) {
        EXPECT_EQ(stGroup.vecModOutput.size(), 3u);
        EXPECT_EQ(stGroup.vecModOutput[1]->stOutputKey.stModKey.strInstanceName, "stored");
        // The stored output stays the first group's object.
        SFbdValueKey stKey;
        ASSERT_EQ(ptrStore->getValKeyByModOutput(outputKey(strDiagram, "stored", 1), stKey), 0);
        EXPECT_EQ(stKey.ptrModOutput, ptrStoredOutput);
        int nStored = 0;
        for (size_t i : {0u, 2u}) {
          const auto& ptrOutput = stGroup.vecModOutput[i];
          SFbdValueKey stNew;
          if (ptrStore->getValKeyByModOutput(ptrOutput->stOutputKey, stNew) != 0) continue;
          EXPECT_EQ(stNew.ptrModOutput, ptrOutput) << "the store holds a copy";
          ++nStored;
        }
        std::vector<tqx_app::app_fbd::SFbdModInfo> vecInfos;
        ptrStore->getModuleInfoByGroup(2, vecInfos);
        if (!bThrew) {
          EXPECT_EQ(nStored, 2);
          EXPECT_EQ(vecInfos.size(), 2u);
          std::string strUnit;
          EXPECT_EQ(ptrStore->getModProperty(fbd_test::propKey(strDiagram, "m1", "unit"), strUnit),
                    0);
          EXPECT_EQ(strUnit, "kV");
        }
      });
  EXPECT_GT(nPoints, 0);
}

}  // namespace
