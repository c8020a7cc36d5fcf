// The alarm-service stand-in's own promises, which the alarm source's tests and the demo rely on.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "alarm_server_api/AlmApiControl.h"
#include "alarm_server_api/AlmApiForApp.h"

namespace {

namespace almapi_control = tqx_service::almapi_control;
using tqx_service::CAlmApiForApp;

// The time stamp serves as the serial number, which deliveredSeqs() reads back to show which
// alarms arrived and in what order.
tqx_idlfile::SAppAddAlm makeAlarm(int nSeq) {
  tqx_idlfile::SAppAddAlm stAlarm;
  stAlarm.set_time_stamp(nSeq);
  return stAlarm;
}

std::vector<int64_t> deliveredSeqs() {
  std::vector<int64_t> vecSeqs;
  for (const almapi_control::SDeliveredAlarm& stDelivered : almapi_control::getDeliveredAlarms()) {
    vecSeqs.push_back(stDelivered.stAppAddAlm.time_stamp());
  }
  return vecSeqs;
}

// The controls and the journal are shared by all service objects, so they are reset on both sides
// of each test; otherwise a forced answer or a hold could reach the next one.
class AlmApiStandInTest : public ::testing::Test {
 protected:
  void SetUp() override { almapi_control::resetAlmApiControl(); }
  void TearDown() override { almapi_control::resetAlmApiControl(); }
};

TEST_F(AlmApiStandInTest, AcceptsOnlyWhileThreadRunsAndDeliversInOrder) {
  CAlmApiForApp objAlmApi(3, 9);
  tqx_idlfile::SAppAddAlm stEarly = makeAlarm(0);
  EXPECT_FALSE(objAlmApi.addAlarm(stEarly));
  // With no thread running there is nothing to suspend, and the answer is false.
  EXPECT_FALSE(objAlmApi.suspendThread(true));

  EXPECT_TRUE(objAlmApi.resumeThread());
  EXPECT_TRUE(objAlmApi.resumeThread());  // keeps the running thread
  for (int nSeq = 1; nSeq <= 3; ++nSeq) {
    tqx_idlfile::SAppAddAlm stAlarm = makeAlarm(nSeq);
    EXPECT_TRUE(objAlmApi.addAlarm(stAlarm));
  }
  EXPECT_TRUE(objAlmApi.suspendThread(true));
  // suspendThread(true) returns after the queue is delivered, so the list can be read without
  // waiting. Alarm 0, refused before the start, must not appear.
  EXPECT_EQ(deliveredSeqs(), (std::vector<int64_t>{1, 2, 3}));
  for (const almapi_control::SDeliveredAlarm& stDelivered : almapi_control::getDeliveredAlarms()) {
    EXPECT_EQ(stDelivered.nDomainId, 3);
    EXPECT_EQ(stDelivered.nAppId, 9);
  }
  tqx_idlfile::SAppAddAlm stLate = makeAlarm(4);
  EXPECT_FALSE(objAlmApi.addAlarm(stLate));
}

// How many of the 500 alarms arrive before the first suspend depends on timing, so the test fixes
// only their order then, and the full set after the second run.
TEST_F(AlmApiStandInTest, SuspendWithoutDeliveryKeepsTheRestForTheNextResume) {
  constexpr int kAlarms = 500;
  CAlmApiForApp objAlmApi(1, 2);
  ASSERT_TRUE(objAlmApi.resumeThread());
  for (int nSeq = 0; nSeq < kAlarms; ++nSeq) {
    tqx_idlfile::SAppAddAlm stAlarm = makeAlarm(nSeq);
    ASSERT_TRUE(objAlmApi.addAlarm(stAlarm));
  }
  EXPECT_TRUE(objAlmApi.suspendThread(false));
  const std::vector<int64_t> vecBefore = deliveredSeqs();
  // Whatever the count, even none, the delivered alarms must be an unbroken run from 0.
  for (size_t i = 0; i < vecBefore.size(); ++i) ASSERT_EQ(vecBefore[i], static_cast<int64_t>(i));

  ASSERT_TRUE(objAlmApi.resumeThread());
  EXPECT_TRUE(objAlmApi.suspendThread(true));
  const std::vector<int64_t> vecAfter = deliveredSeqs();
  ASSERT_EQ(vecAfter.size(), static_cast<size_t>(kAlarms));
  // Serial equal to index for all 500 shows that nothing was lost, repeated or reordered across
  // the two runs.
  for (int nSeq = 0; nSeq < kAlarms; ++nSeq) EXPECT_EQ(vecAfter[nSeq], nSeq);
}

TEST_F(AlmApiStandInTest, ControlsForceFailuresAndAnswers) {
  {
    // The inner block ends the object's life before the checks, so that its last delivery and its
    // destructor line can be examined.
    CAlmApiForApp objAlmApi(5, 6);
    almapi_control::failNextResumeThread(1);
    EXPECT_FALSE(objAlmApi.resumeThread());

    almapi_control::forceAddAlarmAnswer(true);  // queued although no thread runs
    tqx_idlfile::SAppAddAlm stQueued = makeAlarm(1);
    EXPECT_TRUE(objAlmApi.addAlarm(stQueued));
    EXPECT_TRUE(objAlmApi.resumeThread());
    // Refuses although the thread runs, which is why alarm 2 is absent from the delivered list.
    almapi_control::forceAddAlarmAnswer(false);
    tqx_idlfile::SAppAddAlm stRefused = makeAlarm(2);
    EXPECT_FALSE(objAlmApi.addAlarm(stRefused));
    almapi_control::stopForcingAddAlarmAnswer();
    tqx_idlfile::SAppAddAlm stAccepted = makeAlarm(3);
    EXPECT_TRUE(objAlmApi.addAlarm(stAccepted));
  }  // destroyed while its thread runs: the thread still delivers what is queued, then ends
  EXPECT_EQ(deliveredSeqs(), (std::vector<int64_t>{1, 3}));
  std::vector<std::string> vecCalls;
  for (const almapi_control::SAlmApiCall& stCall : almapi_control::getJournal()) {
    vecCalls.push_back(stCall.strCall);
  }
  // The journal records construction, resumes and destruction, but no line for addAlarm.
  EXPECT_EQ(vecCalls, (std::vector<std::string>{"CAlmApiForApp(5, 6)", "resumeThread() = false",
                                                "resumeThread() = true", "~CAlmApiForApp()"}));
}

// A hold keeps one object's alarms queued, and its suspendThread(true) waiting, until released;
// other objects deliver meanwhile.
TEST_F(AlmApiStandInTest, HeldDeliveriesWaitAndTheSuspendWaitsWithThem) {
  CAlmApiForApp objHeld(1, 1);
  CAlmApiForApp objFree(2, 2);
  ASSERT_TRUE(objHeld.resumeThread());
  ASSERT_TRUE(objFree.resumeThread());
  // objHeld was built first after the reset, so the oldest journal line carries its id.
  const long nHeldObjectId = almapi_control::getJournal().front().nObjectId;
  // Set before the alarm is added, since the running thread could otherwise deliver it at once.
  almapi_control::holdDeliveriesOf(nHeldObjectId);
  tqx_idlfile::SAppAddAlm stHeld = makeAlarm(1);
  ASSERT_TRUE(objHeld.addAlarm(stHeld));
  EXPECT_FALSE(almapi_control::waitForStopRequested(nHeldObjectId, 0));

  bool bSuspended = false;
  // The suspend blocks until the release, so it needs its own thread; on this one the release
  // would never be reached. bSuspended is read only after join().
  std::thread objSuspender([&objHeld, &bSuspended] { bSuspended = objHeld.suspendThread(true); });
  EXPECT_TRUE(almapi_control::waitForStopRequested(nHeldObjectId, 10000));
  tqx_idlfile::SAppAddAlm stFree = makeAlarm(2);
  EXPECT_TRUE(objFree.addAlarm(stFree));
  EXPECT_TRUE(almapi_control::waitForDeliveredAlarms(1, 10000));
  EXPECT_EQ(deliveredSeqs(), (std::vector<int64_t>{2}));

  // Must come before join(), which would otherwise wait forever for the held suspend.
  almapi_control::releaseHeldDeliveries();
  objSuspender.join();
  EXPECT_TRUE(bSuspended);
  // Alarm 1 was queued first but arrives last, because its object was held while the other
  // delivered.
  EXPECT_EQ(deliveredSeqs(), (std::vector<int64_t>{2, 1}));
}

}  // namespace
