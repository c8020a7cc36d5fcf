// The point subscription under concurrent subscribe and unsubscribe calls: whatever the
// interleaving, a point that the cache holds is subscribed at the platform and one that it dropped
// is not.
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <boost/thread/barrier.hpp>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app_fbd/FbdPointSubApi.h"
#include "dp_chg_data_api/DpcdaControl.h"
#include "support/RunningApp.h"

namespace {

using tqx_app::app_fbd::CFbdPointSubApi;
using tqx_service::dpcda_control::TPointName;
namespace dpcda_control = tqx_service::dpcda_control;

const TPointName kPoint{"st", "dev", "p"};
const std::string kKey = "st.dev.p";

bool isCached(CFbdPointSubApi& rPointSub, const std::string& strKey) {
  double dValue = 0.0;
  int nStatus = 0;
  return rPointSub.getPntValAndSta(strKey, dValue, nStatus) == 0;
}

bool isSubscribedAtPlatform(const TPointName& arrName) {
  for (const TPointName& arrSubscribed : dpcda_control::getSubscriptions()) {
    if (arrSubscribed == arrName) return true;
  }
  return false;
}

class PointSubConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_objApp.ready());
    m_ptrPointSub = tqx_app::app_fbd::getFbdPointSubApi();
    ASSERT_TRUE(m_ptrPointSub);
  }

  void TearDown() override {
    dpcda_control::releaseHeldSubscribe();
    m_ptrPointSub.reset();
  }

  void subscribe() { m_ptrPointSub->subscribePnt(kPoint[0], kPoint[1], kPoint[2]); }
  void unsubscribe() { m_ptrPointSub->unsubscribePnt(kPoint[0], kPoint[1], kPoint[2]); }

  fbd_test::CRunningApp m_objApp{"fbd_app"};
  boost::shared_ptr<CFbdPointSubApi> m_ptrPointSub;
};

// One holder keeps the point subscribed. A second subscription reaches the platform (a no-op
// there: the point is subscribed already) and is held inside that call while the holder lets go.
// The holder's unsubscribe must not end the platform subscription that the second one is about to
// count on, nor slip in between the platform call and the count.
TEST_F(PointSubConcurrencyTest, LastUnsubscribeDuringASubscribeLeavesThePointSubscribed) {
  subscribe();
  dpcda_control::holdNextSubscribe();
  std::thread objSubscriber([this] { subscribe(); });
  dpcda_control::waitUntilSubscribeHeld();

  std::future<void> futUnsubscribe = std::async(std::launch::async, [this] { unsubscribe(); });
  // The order that loses the subscription lets the unsubscribe finish at once; a sound one keeps it
  // waiting until the subscription is counted. Either way the outcome is judged below, after the
  // held call went on: the wait only gives a faulty unsubscribe its chance to complete first.
  futUnsubscribe.wait_for(std::chrono::milliseconds(500));
  dpcda_control::releaseHeldSubscribe();
  objSubscriber.join();
  futUnsubscribe.get();

  EXPECT_TRUE(isCached(*m_ptrPointSub, kKey));
  EXPECT_TRUE(isSubscribedAtPlatform(kPoint)) << "cached, yet the platform delivers nothing";

  unsubscribe();
  EXPECT_FALSE(isCached(*m_ptrPointSub, kKey));
  EXPECT_FALSE(isSubscribedAtPlatform(kPoint));
}

// A subscribe call that waits at the platform holds up no cache operation, not even of its own
// point.
TEST_F(PointSubConcurrencyTest, SubscribeWaitingAtThePlatformHoldsUpNoCacheOperation) {
  subscribe();
  m_ptrPointSub->subscribePnt("st", "dev", "other");
  dpcda_control::holdNextSubscribe();
  std::thread objSubscriber([this] { subscribe(); });
  dpcda_control::waitUntilSubscribeHeld();

  std::future<void> futCacheWork = std::async(std::launch::async, [this] {
    EXPECT_EQ(m_ptrPointSub->setPntValAndSta(kKey, 1.5, 1), 0);
    EXPECT_EQ(m_ptrPointSub->batchSetPntValAndSta({"st.dev.other"}, {2.5}, {2}), 0);
    m_ptrPointSub->checkPntTimeout();
    double dValue = 0.0;
    int nStatus = 0;
    EXPECT_EQ(m_ptrPointSub->getPntValAndSta("st.dev.other", dValue, nStatus), 0);
  });
  const bool bDone = futCacheWork.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  dpcda_control::releaseHeldSubscribe();
  objSubscriber.join();
  futCacheWork.get();
  EXPECT_TRUE(bDone) << "a cache operation waited for the platform's subscribe";
}

// The race itself, many times over: in every round one thread subscribes while another drops the
// subscription that it held and a third subscribes and unsubscribes once. Afterwards exactly the
// first thread's subscription is open, so the point must be cached and subscribed at the platform;
// once that one is released, neither.
TEST_F(PointSubConcurrencyTest, RacingSubscribesAndLastUnsubscribesKeepCacheAndPlatformAgreed) {
  constexpr int kRounds = 3000;
  constexpr unsigned kThreads = 3;
  boost::barrier objStart(kThreads + 1);
  boost::barrier objDone(kThreads + 1);
  std::vector<std::thread> vecThreads;
  vecThreads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      objStart.wait();
      subscribe();
      objDone.wait();
    }
  });
  vecThreads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      objStart.wait();
      unsubscribe();
      objDone.wait();
    }
  });
  vecThreads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      objStart.wait();
      subscribe();
      unsubscribe();
      objDone.wait();
    }
  });

  int nLost = 0;
  int nLeftOver = 0;
  for (int i = 0; i < kRounds; ++i) {
    subscribe();  // the subscription that the second thread drops
    objStart.wait();
    objDone.wait();
    if (!isCached(*m_ptrPointSub, kKey) || !isSubscribedAtPlatform(kPoint)) ++nLost;
    unsubscribe();  // the first thread's
    if (isCached(*m_ptrPointSub, kKey) || isSubscribedAtPlatform(kPoint)) ++nLeftOver;
  }
  for (std::thread& objThread : vecThreads) objThread.join();

  EXPECT_EQ(nLost, 0) << "rounds of " << kRounds << " that left one open subscription unserved";
  EXPECT_EQ(nLeftOver, 0) << "rounds of " << kRounds << " that left a released point subscribed";
}

// The last holder lets go on one thread while another takes the interface anew just as the
// platform's global thread is being ended: the released instance's tear-down ends at once, however
// long the next instance is held, and the thread keeps running for that one.
TEST(PointSubTearDown, ReleasedInstanceEndsWhileTheNextOneIsHeld) {
  fbd_test::CRunningApp objApp("fbd_app");
  ASSERT_TRUE(objApp.ready());
  boost::shared_ptr<CFbdPointSubApi> ptrReleased = tqx_app::app_fbd::getFbdPointSubApi();
  ASSERT_TRUE(ptrReleased);
  dpcda_control::holdNextLastRelease();
  std::future<void> futTearDown = std::async(std::launch::async, [&] { ptrReleased.reset(); });
  dpcda_control::waitUntilLastReleaseHeld();
  boost::shared_ptr<CFbdPointSubApi> ptrNext = tqx_app::app_fbd::getFbdPointSubApi();
  EXPECT_TRUE(ptrNext);
  dpcda_control::releaseHeldLastRelease();

  EXPECT_EQ(futTearDown.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the tear-down waits until the next instance is released";
  EXPECT_TRUE(dpcda_control::isGlobalThreadRunning());
  ptrNext.reset();
  futTearDown.get();
  EXPECT_FALSE(dpcda_control::isGlobalThreadRunning());
}

}  // namespace
