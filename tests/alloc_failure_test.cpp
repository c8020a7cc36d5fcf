// Allocation failures: for k = 1, 2, ... the k-th allocation of an operation throws std::bad_alloc,
// until the operation completes. After each failure the exception must have reached the caller,
// nothing may leak (LeakSanitizer in the asan build) or be freed twice (AddressSanitizer), and the
// state must answer as if the operation had happened wholly or not at all.
//
// This program replaces the global operator new and delete. The replacements allocate with malloc
// and free with free, which AddressSanitizer intercepts, so its leak and double-free detection
// still sees every block; only its new/delete mismatch check is given up. The failure is armed per
// thread, so the platform stand-ins' own threads never see an injected failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "alarm_server_api/AlmApiControl.h"
#include "app_fbd/FbdAlarmSrcApi.h"
#include "app_fbd/FbdPointSubApi.h"
#include "app_fbd/FbdSysInfoApi.h"
#include "data_process_api/DataProcessControl.h"
#include "dp_chg_data_api/DpcdaControl.h"
#include "os_api/OsControl.h"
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
  const SFactory arrFactories[] = {
      {"point subscription",
       [&] { return static_cast<bool>(ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi()); },
       [&] { ptrPointSub.reset(); }},
      {"alarm source",
       [&] { return static_cast<bool>(ptrAlarmSrc = tqx_app::app_fbd::getFbdAlarmSrcApi()); },
       [&] { ptrAlarmSrc.reset(); }},
  };
  for (const SFactory& stFactory : arrFactories) {
    SCOPED_TRACE(stFactory.szName);
    const long nPoints = sweepAllocationFailures(
        [&] { stFactory.fnRelease(); }, [&] { EXPECT_TRUE(stFactory.fnCreateAndHold()); },
        [&](bool bThrew) {
          if (!bThrew) return;
          // Nothing of the failed start-up is left running, and the next call starts afresh.
          EXPECT_EQ(tqx_app::app_fbd::getFbdPointSubApiUseCount(), 0);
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

}  // namespace
