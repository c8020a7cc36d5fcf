/*
 * Holds the process-wide state through which tests steer the alarm service objects and observe
 * what they did. The almapi_control_state functions are the side the service objects call, the
 * almapi_control functions the side the test calls. Forced answer, journal, sink and hold each
 * have a mutex of their own, while the serial and the pending failures are atomics. No function
 * holds two of these mutexes at once, so there is no lock order to keep.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

#include "AlmApiControlState.h"

namespace tqx_service {
namespace {

using almapi_control::SAlmApiCall;
using almapi_control::SDeliveredAlarm;

std::atomic<long> g_nLastObjectId{0};
std::atomic<int> g_nResumeFailuresPending{0};

// Whether addAlarm's answer is forced, and to what.
std::mutex g_objForcedAnswerMutex;
bool g_bAnswerForced = false;  // guarded by g_objForcedAnswerMutex
bool g_bForcedAnswer = false;  // guarded by g_objForcedAnswerMutex

std::mutex g_objJournalMutex;
std::vector<SAlmApiCall> g_vecJournal;  // guarded by g_objJournalMutex

std::mutex g_objSinkMutex;
std::condition_variable g_objSinkGrown;       // signalled under g_objSinkMutex
std::vector<SDeliveredAlarm> g_vecDelivered;  // guarded by g_objSinkMutex

// Whose deliveries are held, and whose threads have been told to stop.
std::mutex g_objHoldMutex;
std::condition_variable g_objHoldChanged;  // signalled under g_objHoldMutex
long g_nHeldObjectId = 0;                  // guarded by g_objHoldMutex; 0: none held
std::set<long> g_setStopRequested;         // guarded by g_objHoldMutex

}  // namespace

namespace almapi_control_state {

// fetch_add gives the value before the addition, so the first object gets 1 and 0 stays free to
// mean "none held".
long nextObjectId() { return g_nLastObjectId.fetch_add(1) + 1; }

void recordCall(long nObjectId, std::string strCall) {
  std::lock_guard<std::mutex> objLock(g_objJournalMutex);
  g_vecJournal.push_back(SAlmApiCall{nObjectId, std::move(strCall)});
}

bool takeResumeFailure() {
  int nPending = g_nResumeFailuresPending.load();
  // A failed exchange reloads nPending and the loop tests it again. With one failure pending and
  // two threads here, one gets true and the other then reads 0 and gets false; a plain decrement
  // could take the count to -1.
  while (nPending > 0) {
    if (g_nResumeFailuresPending.compare_exchange_weak(nPending, nPending - 1)) return true;
  }
  return false;
}

bool getForcedAddAlarmAnswer(bool& bAnswer) {
  std::lock_guard<std::mutex> objLock(g_objForcedAnswerMutex);
  // Written even when no answer is forced, so the caller must test the return value before using
  // it.
  bAnswer = g_bForcedAnswer;
  return g_bAnswerForced;
}

void deliverAlarm(SDeliveredAlarm&& stDelivered) {
  std::lock_guard<std::mutex> objLock(g_objSinkMutex);
  g_vecDelivered.push_back(std::move(stDelivered));
  g_objSinkGrown.notify_all();
}

void waitWhileDeliveriesHeld(long nObjectId) {
  std::unique_lock<std::mutex> objLock(g_objHoldMutex);
  // Each thread compares its own serial, so moving the hold from object 1 to object 2 also frees
  // object 1.
  g_objHoldChanged.wait(objLock, [nObjectId] { return g_nHeldObjectId != nObjectId; });
}

void noteStopRequested(long nObjectId) {
  std::lock_guard<std::mutex> objLock(g_objHoldMutex);
  // The serial stays until the reset, even if the object is resumed, so a stop noted before the
  // wait begins still counts.
  g_setStopRequested.insert(nObjectId);
  g_objHoldChanged.notify_all();
}

}  // namespace almapi_control_state

namespace almapi_control {

void failNextResumeThread(int nCount) { g_nResumeFailuresPending.store(nCount); }

void forceAddAlarmAnswer(bool bAnswer) {
  std::lock_guard<std::mutex> objLock(g_objForcedAnswerMutex);
  g_bAnswerForced = true;
  g_bForcedAnswer = bAnswer;
}

void stopForcingAddAlarmAnswer() {
  std::lock_guard<std::mutex> objLock(g_objForcedAnswerMutex);
  g_bAnswerForced = false;
}

std::vector<SAlmApiCall> getJournal() {
  std::lock_guard<std::mutex> objLock(g_objJournalMutex);
  return g_vecJournal;
}

void clearJournal() {
  std::lock_guard<std::mutex> objLock(g_objJournalMutex);
  g_vecJournal.clear();
}

std::vector<SDeliveredAlarm> getDeliveredAlarms() {
  std::lock_guard<std::mutex> objLock(g_objSinkMutex);
  return g_vecDelivered;
}

void clearDeliveredAlarms() {
  std::lock_guard<std::mutex> objLock(g_objSinkMutex);
  g_vecDelivered.clear();
}

bool waitForDeliveredAlarms(std::size_t nCount, int nTimeoutMs) {
  std::unique_lock<std::mutex> objLock(g_objSinkMutex);
  // The size is tested before waiting, so alarms already delivered count and nCount 0 returns at
  // once.
  return g_objSinkGrown.wait_for(objLock, std::chrono::milliseconds(nTimeoutMs),
                                 [nCount] { return g_vecDelivered.size() >= nCount; });
}

void holdDeliveriesOf(long nObjectId) {
  std::lock_guard<std::mutex> objLock(g_objHoldMutex);
  g_nHeldObjectId = nObjectId;
  // Held delivery threads and waitForStopRequested share this condition variable, so all must wake
  // and test their own condition.
  g_objHoldChanged.notify_all();
}

void releaseHeldDeliveries() { holdDeliveriesOf(0); }

bool waitForStopRequested(long nObjectId, int nTimeoutMs) {
  std::unique_lock<std::mutex> objLock(g_objHoldMutex);
  return g_objHoldChanged.wait_for(objLock, std::chrono::milliseconds(nTimeoutMs), [nObjectId] {
    return g_setStopRequested.count(nObjectId) != 0;
  });
}

void resetAlmApiControl() {
  // Takes and releases g_objHoldMutex itself, so it must stay outside the block below, which locks
  // the same non-recursive mutex.
  releaseHeldDeliveries();
  {
    std::lock_guard<std::mutex> objLock(g_objHoldMutex);
    g_setStopRequested.clear();
  }
  failNextResumeThread(0);
  stopForcingAddAlarmAnswer();
  clearJournal();
  clearDeliveredAlarms();
}

}  // namespace almapi_control
}  // namespace tqx_service
